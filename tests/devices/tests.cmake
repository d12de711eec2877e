# Tests of the devices layer.
morvane_test(devices_test
    ${CMAKE_CURRENT_LIST_DIR}/keyboard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mouse_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gentime_test.cpp
)
