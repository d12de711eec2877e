# Tests of the second half of the toolkit.
morvane_test(gui_toolkit2_test
    ${CMAKE_CURRENT_LIST_DIR}/list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draglist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menubar_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/message_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/question_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sample_toolkit2_test.cpp
)
