# Tests of the app layer.
morvane_test(app_startup_tests ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp)

# Undo, redo and the modified state of the spell table.
morvane_test(app_history_tests ${CMAKE_CURRENT_LIST_DIR}/history_test.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/finder_test.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/recovery_test.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/hidden_copy_test.cpp)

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

# The title and label of a file named beyond code page 437; one editor per process.
morvane_test(app_title_tests ${CMAKE_CURRENT_LIST_DIR}/title_test.cpp)
morvane_test(app_first_frame_tests ${CMAKE_CURRENT_LIST_DIR}/first_frame_test.cpp)

# The editor in a real window.
include(${CMAKE_CURRENT_LIST_DIR}/smoke.cmake)

# Typing during a title-bar drag through morvane-script.
morvane_test(app_script_drag_tests ${CMAKE_CURRENT_LIST_DIR}/script_drag_test.cpp)
add_dependencies(app_script_drag_tests morvane-script)

# Letters beyond ASCII, the wheel and type-to-select through morvane-script.
morvane_test(app_script_input_tests ${CMAKE_CURRENT_LIST_DIR}/script_input_test.cpp)
add_dependencies(app_script_input_tests morvane-script)

# Drop-down choices, the file dialog's keyboard and the clipboard through morvane-script.
morvane_test(app_script_choice_tests ${CMAKE_CURRENT_LIST_DIR}/script_choice_test.cpp)
add_dependencies(app_script_choice_tests morvane-script)

# Menu items named by their labels in morvane-script.
morvane_test(app_script_menu_tests ${CMAKE_CURRENT_LIST_DIR}/script_menu_test.cpp)
add_dependencies(app_script_menu_tests morvane-script)

# The modder's commands: the question, undo and redo, Find, shortcuts, the wheel, the status line.
morvane_test(app_commands_tests ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp)
add_dependencies(app_commands_tests morvane-script)

# The recovery file of a run that never ended, offered at the next start.
morvane_test(app_recover_tests ${CMAKE_CURRENT_LIST_DIR}/recover_test.cpp)
add_dependencies(app_recover_tests morvane-script)

# A spell file another program changes while the editor runs, and two editors
# on one file. The script waits on named pipes, which Windows has not.
if(WIN32)
    morvane_skipped_test(app_recover_guard_tests
        "the script waits on named pipes; the guard's own steps run in the rest of the suite")
else()
    morvane_test(app_recover_guard_tests ${CMAKE_CURRENT_LIST_DIR}/recover_guard_test.cpp)
    add_dependencies(app_recover_guard_tests morvane-script spelltool)
endif()

# The editor under a seeded stream of random input, one process per editor
# run; CI runs 5000 steps of one seed. app_soak --help tells the options.
# It watches its editor runs as POSIX processes (fork, pipes, signals), so
# it is built where those are: the Windows build runs the same editor code
# through the rest of the suite.
if(NOT WIN32)
    set(MORVANE_SOAK_SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/soak_steps.cpp
        ${CMAKE_CURRENT_LIST_DIR}/soak_folder.cpp
        ${CMAKE_CURRENT_LIST_DIR}/soak_session.cpp)
    add_executable(app_soak ${CMAKE_CURRENT_LIST_DIR}/soak_main.cpp ${MORVANE_SOAK_SOURCES})
    target_link_libraries(app_soak PRIVATE morvane_core morvane_headless)
    target_include_directories(app_soak PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
    target_compile_definitions(app_soak PRIVATE MORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                MORVANE_SCRIPT_EXE="$<TARGET_FILE:morvane-script>")
    add_dependencies(app_soak morvane-script)
    add_test(NAME app_soak COMMAND app_soak --seed 1 --steps 5000)
    set_tests_properties(app_soak PROPERTIES
        ENVIRONMENT "MORVANE_TEST_OUT=${CMAKE_BINARY_DIR}/test-out" TIMEOUT 1200)

    # The soak test's own parts, and the soak program on planted faults.
    morvane_test(app_soak_tests ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/soak_steps.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/soak_folder.cpp)
    target_compile_definitions(app_soak_tests PRIVATE SOAK_EXE="$<TARGET_FILE:app_soak>")
    add_dependencies(app_soak_tests app_soak morvane-script)
endif()

# The morvane-script parser's fuzz check, replayed on its corpus.
morvane_test(app_script_fuzz_tests ${CMAKE_CURRENT_LIST_DIR}/script_fuzz_replay_test.cpp
                                   ${CMAKE_SOURCE_DIR}/fuzz/script_fuzz.cpp)
target_include_directories(app_script_fuzz_tests PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)

# The editor as a desktop user expects it: the empty form, Save As, the title,
# Find, the status line, long paths, ranges, the recovery of unstored edits.
morvane_test(app_desktop_tests ${CMAKE_CURRENT_LIST_DIR}/desktop_test.cpp)
add_dependencies(app_desktop_tests morvane-script)
