# Thin executables.
add_executable(spelltool ${CMAKE_CURRENT_LIST_DIR}/spelltool.cpp)
target_link_libraries(spelltool PRIVATE morvane_core)

# The editor: headless and script-driven, and in a window. The layout file is
# copied beside them, where the editor looks when the current directory has none.
add_executable(morvane-script ${CMAKE_CURRENT_LIST_DIR}/morvane_script.cpp)
target_link_libraries(morvane-script PRIVATE morvane_core morvane_headless)
add_custom_command(TARGET morvane-script POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/morvane.rc
            $<TARGET_FILE_DIR:morvane-script>/morvane.rc)
if(MORVANE_SDL)
    add_executable(morvane ${CMAKE_CURRENT_LIST_DIR}/morvane.cpp)
    target_link_libraries(morvane PRIVATE morvane_core morvane_sdl)
    add_custom_command(TARGET morvane POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/morvane.rc
                $<TARGET_FILE_DIR:morvane>/morvane.rc)
endif()
