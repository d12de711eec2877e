# Sources of src/spells/, listed one by one.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/spells.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gameerr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fieldrange.cpp
)
