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
install(FILES ${CMAKE_SOURCE_DIR}/data/README-windows.txt DESTINATION . RENAME README.txt)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION . RENAME LICENSE.txt)
