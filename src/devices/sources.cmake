# Sources of src/devices/, listed one by one.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mouse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mouselib.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mousevga.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gentime.cpp
)
