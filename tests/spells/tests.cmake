# Tests of the spells layer.
morvane_test(spells_test
    ${CMAKE_CURRENT_LIST_DIR}/spells_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tables_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fieldrange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_test.cpp
    ${CMAKE_SOURCE_DIR}/fuzz/spells_fuzz.cpp
)
target_include_directories(spells_test PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
