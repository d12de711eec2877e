# Tests of the foundation layer.
morvane_test(foundation_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/fileutil_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/generr_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/genmem_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/genutil_test.cpp
)
