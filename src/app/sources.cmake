# Sources of src/app/, listed one by one.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
)
