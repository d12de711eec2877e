# Tests of the gui layer.
morvane_test(gui_controls_test
    ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/button_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scroll_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sample_window_test.cpp
)
