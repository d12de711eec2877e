# Tests of the list, string helpers and safe save.
morvane_test(foundation_lists_test
    ${CMAKE_CURRENT_LIST_DIR}/dbllist_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/genstrin_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/safesave_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/safesave_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/safesave_journal_test.cpp
)
