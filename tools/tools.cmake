# Tools the build runs; none of them is installed.

# The icon files, made from the same design as the window's icon.
add_executable(make_icon ${CMAKE_CURRENT_LIST_DIR}/make_icon.cpp)
target_link_libraries(make_icon PRIVATE morvane_platform PNG::PNG)
set(MORVANE_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${MORVANE_ICON_DIR}/morvane.png ${MORVANE_ICON_DIR}/morvane.svg
                          ${MORVANE_ICON_DIR}/morvane.ico
    COMMAND make_icon ${MORVANE_ICON_DIR}
    DEPENDS make_icon
    COMMENT "Drawing the icon")
add_custom_target(icons ALL DEPENDS ${MORVANE_ICON_DIR}/morvane.png ${MORVANE_ICON_DIR}/morvane.svg
                                    ${MORVANE_ICON_DIR}/morvane.ico)
