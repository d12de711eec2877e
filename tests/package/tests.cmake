# What the package ships, checked from the source and build trees: the bash
# completion of spelltool, the man pages (groff finds nothing to warn about)
# and the menu entry.
if(WIN32)
    morvane_skipped_test(package_debian
        "they check the Debian package's completion, man pages and menu entry; scripts/check-windows checks the Windows release")
    return()
endif()
find_program(BASH bash)
find_program(GROFF groff)
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)

if(BASH)
    # The retries of the Windows suite are named on its last line.
    add_test(NAME package_ctest_retry
             COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/retry_test.sh
                     ${CMAKE_SOURCE_DIR}/scripts/ctest-retry)
    add_test(NAME package_spelltool_completion
             COMMAND ${BASH} ${CMAKE_CURRENT_LIST_DIR}/completion_test.sh
                     ${CMAKE_SOURCE_DIR}/data/spelltool.bash-completion)
endif()
if(GROFF)
    foreach(page morvane.6 morvane-script.6 spelltool.1)
        add_test(NAME package_man_${page}
                 COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF}
                         -DPAGE=${CMAKE_BINARY_DIR}/configured/${page}
                         -P ${CMAKE_CURRENT_LIST_DIR}/man_check.cmake)
    endforeach()
else()
    message(WARNING "groff is missing: the man pages are not checked")
endif()
# The editor's man page names every menu item and shortcut of the shipped layout.
add_test(NAME package_man_morvane_menus
         COMMAND ${CMAKE_COMMAND} -DLAYOUT=${CMAKE_SOURCE_DIR}/data/morvane.rc
                 -DPAGE=${CMAKE_SOURCE_DIR}/docs/man/morvane.6
                 -P ${CMAKE_CURRENT_LIST_DIR}/man_menus.cmake)
if(DESKTOP_FILE_VALIDATE)
    add_test(NAME package_desktop_entry
             COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/data/morvane.desktop)
else()
    message(WARNING "desktop-file-validate is missing: the menu entry is not checked")
endif()
