# Thin executables.
add_executable(spelltool ${CMAKE_CURRENT_LIST_DIR}/spelltool.cpp)
target_link_libraries(spelltool PRIVATE morvane_core)
