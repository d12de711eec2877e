# Tests of the platform layer.
morvane_test(platform_tests
    ${CMAKE_CURRENT_LIST_DIR}/graphics_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
)
