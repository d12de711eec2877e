# Tests of the tools layer.
morvane_test(tools_test
    ${CMAKE_CURRENT_LIST_DIR}/csvtext_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/merge_fuzz_replay_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spellcheck_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spelldiff_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spellmerge_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spellset_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spelltext_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spelltool_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spelltool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spreadsheet_test.cpp
    ${CMAKE_SOURCE_DIR}/fuzz/merge_fuzz.cpp
)
target_include_directories(tools_test PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
add_dependencies(tools_test spelltool)
target_compile_definitions(tools_test PRIVATE SPELLTOOL_EXE="$<TARGET_FILE:spelltool>")
target_link_libraries(tools_test PRIVATE nlohmann_json::nlohmann_json)

# The import fuzz check of spelltool, replayed on its corpora.
morvane_test(tools_import_fuzz_tests ${CMAKE_CURRENT_LIST_DIR}/import_fuzz_replay_test.cpp
                                     ${CMAKE_SOURCE_DIR}/fuzz/import_fuzz.cpp
                                     ${CMAKE_SOURCE_DIR}/fuzz/spelltool_fuzz.cpp)
target_include_directories(tools_import_fuzz_tests PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
