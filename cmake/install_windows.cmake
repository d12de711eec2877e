# The Windows release: one folder, as a Windows user unpacks or installs it.
install(TARGETS morvane-script spelltool RUNTIME DESTINATION .)
if(TARGET morvane)
    install(TARGETS morvane RUNTIME DESTINATION .)
    # SDL2.dll of the cross build, beside the editor that loads it.
    get_target_property(MORVANE_SDL_DLL SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
    if(NOT MORVANE_SDL_DLL)
        get_target_property(MORVANE_SDL_DLL SDL2::SDL2 IMPORTED_LOCATION)
    endif()
    install(FILES ${MORVANE_SDL_DLL} DESTINATION .)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/morvane.rc DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/examples/spells.std ${CMAKE_SOURCE_DIR}/examples/spells.json
        DESTINATION examples)
# The texts with Windows' line ends, as Notepad and every Windows reader expect.
foreach(text README-windows.txt:README.txt copyright:LICENSE.txt)
    string(REPLACE ":" ";" names ${text})
    list(GET names 0 source)
    list(GET names 1 target)
    configure_file(${CMAKE_SOURCE_DIR}/data/${source} ${CMAKE_BINARY_DIR}/release/${target} @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/release/${target} DESTINATION .)
endforeach()
