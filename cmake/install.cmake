# What `cmake --install` puts where, below the prefix: the three programs, the
# layout the editor falls back on, the sample, the man pages, the menu entry,
# the icons and the completion of spelltool. Tests, benchmarks and the build's
# own tools stay in the build tree.
include(GNUInstallDirs)
set(MORVANE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/morvane)

install(TARGETS morvane-script spelltool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET morvane)
    install(TARGETS morvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The editor looks for the layout in ../share/morvane beside itself.
install(FILES ${CMAKE_SOURCE_DIR}/data/morvane.rc DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/morvane)
install(FILES ${CMAKE_SOURCE_DIR}/examples/spells.std ${CMAKE_SOURCE_DIR}/examples/spells.json
        DESTINATION ${MORVANE_DOC_DIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${MORVANE_DOC_DIR})

# Man pages and the changelog carry the project's version and are compressed
# the way the distribution ships them (gzip -9n: no name, no time stamp).
set(MORVANE_GZ_DIR ${CMAKE_BINARY_DIR}/gz)
set(MORVANE_GZ_FILES)
function(morvane_gzip source name)
    configure_file(${source} ${CMAKE_BINARY_DIR}/configured/${name} @ONLY)
    set(plain ${MORVANE_GZ_DIR}/${name})
    add_custom_command(OUTPUT ${plain}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/configured/${name} ${plain}
        COMMAND gzip -9nf ${plain}
        DEPENDS ${CMAKE_BINARY_DIR}/configured/${name}
        VERBATIM)
    set(MORVANE_GZ_FILES ${MORVANE_GZ_FILES} ${plain}.gz PARENT_SCOPE)
endfunction()
foreach(page morvane.6 morvane-script.6 spelltool.1)
    morvane_gzip(${CMAKE_SOURCE_DIR}/docs/man/${page} ${page})
    string(REGEX REPLACE ".*\\." "" section ${page})
    install(FILES ${MORVANE_GZ_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
morvane_gzip(${CMAKE_SOURCE_DIR}/data/changelog changelog)
install(FILES ${MORVANE_GZ_DIR}/changelog.gz DESTINATION ${MORVANE_DOC_DIR})
add_custom_target(compressed_docs ALL DEPENDS ${MORVANE_GZ_FILES})

# The menu entry and its icons.
install(FILES ${CMAKE_SOURCE_DIR}/data/morvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${MORVANE_ICON_DIR}/morvane.png
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/48x48/apps)
install(FILES ${MORVANE_ICON_DIR}/morvane.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

# Where bash-completion looks for the completion of a command.
install(FILES ${CMAKE_SOURCE_DIR}/data/spelltool.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME spelltool)
