# Tests of the DOS drive and directory view and the heap figures.
morvane_test(platform_dos_tests
    ${CMAKE_CURRENT_LIST_DIR}/dosdir_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/heapinfo_test.cpp
)
