# Control base, window, buttons, labels, frames, check boxes, text field, scroll bar.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_scroll.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_label.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_scroll.cpp
)
