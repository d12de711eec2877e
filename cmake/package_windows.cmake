# The Windows release: morvane-<version>-win64.zip (one folder, no installer)
# and morvane-<version>-win64.exe, an NSIS installer with Start menu entries
# and an uninstaller, of what cmake/install_windows.cmake installs.
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the spell file of a role-playing game")
set(CPACK_PACKAGE_FILE_NAME morvane-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Morvane)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/data/copyright)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/data/README-windows.txt)

# The zip unpacks into a folder of its own name (NSIS takes no such folder).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_windows.cmake)

# Start menu: the editor, and the uninstaller that NSIS adds.
set(CPACK_PACKAGE_EXECUTABLES morvane Morvane)
set(CPACK_NSIS_PACKAGE_NAME Morvane)
set(CPACK_NSIS_DISPLAY_NAME "Morvane ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME morvane.exe)
set(CPACK_NSIS_MUI_ICON ${MORVANE_ICON_DIR}/morvane.ico)
set(CPACK_NSIS_MUI_UNIICON ${MORVANE_ICON_DIR}/morvane.ico)
set(CPACK_NSIS_MENU_LINKS README.txt "Morvane README" examples "Morvane sample spells")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_URL_INFO_ABOUT "https://example.org/morvane")
set(CPACK_NSIS_CONTACT "morvane@example.org")
# The 64-bit programs go below "Program Files", not "Program Files (x86)".
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")

include(CPack)
