# Tests of the platform layer.
morvane_test(platform_tests
    ${CMAKE_CURRENT_LIST_DIR}/graphics_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
)

# The SDL window against the headless framebuffer, under a private Xvfb.
if(TARGET morvane_sdl)
    morvane_test(platform_sdl_tests ${CMAKE_CURRENT_LIST_DIR}/sdl_test.cpp)
    target_link_libraries(platform_sdl_tests PRIVATE morvane_sdl)
endif()
