# Tests of the text box, the drive, directory and file lists and the file dialog.
morvane_test(gui_filedlg_test
    ${CMAKE_CURRENT_LIST_DIR}/textbox_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filelist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filediag_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sample_filedialog_test.cpp
)
