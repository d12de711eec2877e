# Tests of the rc layer.
morvane_test(rc_test
    ${CMAKE_CURRENT_LIST_DIR}/gui_rc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_test.cpp
    ${CMAKE_SOURCE_DIR}/fuzz/rc_fuzz.cpp
)
target_include_directories(rc_test PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
