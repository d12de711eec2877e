# List box, drop-down list, menu bar, message/prompt/input and question boxes.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_draglist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_draglist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_message.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_message.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_question.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_question.cpp
)
