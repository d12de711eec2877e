# Tests of the 8 x 8 font.
# font_sheet OUTPUT.png draws the character sheet; docs/font.png is its output.
add_executable(font_sheet ${CMAKE_CURRENT_LIST_DIR}/font_sheet.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/font_sheet_image.cpp)
target_link_libraries(font_sheet PRIVATE morvane_core PNG::PNG)

morvane_test(font_tests ${CMAKE_CURRENT_LIST_DIR}/font_tests.cpp
                        ${CMAKE_CURRENT_LIST_DIR}/cp437_test.cpp
                        ${CMAKE_CURRENT_LIST_DIR}/font_sheet_image.cpp)
target_link_libraries(font_tests PRIVATE PNG::PNG)
add_test(NAME font_sheet_writes COMMAND font_sheet ${CMAKE_BINARY_DIR}/test-out/font.png)

# The icon files against the window's icon.
morvane_test(icon_tests ${CMAKE_CURRENT_LIST_DIR}/icon_test.cpp)
target_link_libraries(icon_tests PRIVATE PNG::PNG)
add_dependencies(icon_tests make_icon)
target_compile_definitions(icon_tests PRIVATE MAKE_ICON_EXE="$<TARGET_FILE:make_icon>")
