# Tests of the app layer.
morvane_test(app_startup_tests ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp)
