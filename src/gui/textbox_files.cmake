# Text box, drive/directory/file lists, file dialog.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_textbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_filelist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_filelist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen_gui_filediag.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guivga_filediag.cpp
)
