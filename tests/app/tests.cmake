# Tests of the app layer.
morvane_test(app_startup_tests ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp)

# Undo, redo and the modified state of the spell table.
morvane_test(app_history_tests ${CMAKE_CURRENT_LIST_DIR}/history_test.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/finder_test.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/recovery_test.cpp)

# The editor end to end through morvane-script.
morvane_test(app_editor_tests ${CMAKE_CURRENT_LIST_DIR}/editor_test.cpp)
add_dependencies(app_editor_tests morvane-script)
morvane_test(app_script_tests ${CMAKE_CURRENT_LIST_DIR}/script_test.cpp)

# The command lines of morvane-script and morvane, and the files they name.
morvane_test(app_cmdline_tests ${CMAKE_CURRENT_LIST_DIR}/cmdline_test.cpp)
add_dependencies(app_cmdline_tests morvane-script)
if(TARGET morvane)
    add_dependencies(app_cmdline_tests morvane)
    target_compile_definitions(app_cmdline_tests PRIVATE MORVANE_WINDOW_EXE="$<TARGET_FILE:morvane>")
endif()

# The shipped layout on the running editor; one editor per process.
morvane_test(app_layout_tests ${CMAKE_CURRENT_LIST_DIR}/layout_test.cpp)
add_dependencies(app_layout_tests morvane-script)

# The editor in a real window.
include(${CMAKE_CURRENT_LIST_DIR}/smoke.cmake)

# Typing during a title-bar drag through morvane-script.
morvane_test(app_script_drag_tests ${CMAKE_CURRENT_LIST_DIR}/script_drag_test.cpp)
add_dependencies(app_script_drag_tests morvane-script)

# Letters beyond ASCII, the wheel and type-to-select through morvane-script.
morvane_test(app_script_input_tests ${CMAKE_CURRENT_LIST_DIR}/script_input_test.cpp)
add_dependencies(app_script_input_tests morvane-script)

# Menu items named by their labels in morvane-script.
morvane_test(app_script_menu_tests ${CMAKE_CURRENT_LIST_DIR}/script_menu_test.cpp)
add_dependencies(app_script_menu_tests morvane-script)

# The modder's commands: the question, undo and redo, Find, shortcuts, the wheel, the status line.
morvane_test(app_commands_tests ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp)
add_dependencies(app_commands_tests morvane-script)

# The recovery file of a run that never ended, offered at the next start.
morvane_test(app_recover_tests ${CMAKE_CURRENT_LIST_DIR}/recover_test.cpp)
add_dependencies(app_recover_tests morvane-script)
