# Sources of src/app/, listed one by one.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/morvane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/form_controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/morvane_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/morvane_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_debug.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script.cpp
    ${CMAKE_CURRENT_LIST_DIR}/history.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tracker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/finder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statusline.cpp
    ${CMAKE_CURRENT_LIST_DIR}/finddialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recovery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/morvane_recovery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmdline.cpp
)
