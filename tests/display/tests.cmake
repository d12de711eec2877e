# Tests of the display layer.
morvane_test(display_test
    ${CMAKE_CURRENT_LIST_DIR}/vga_disp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cursor_test.cpp
)
