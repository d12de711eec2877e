# The Debian package: `cpack -G DEB` in the build folder makes
# morvane_<version>_amd64.deb of what cmake/install.cmake installs, below /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_PACKAGE_CONTACT "Morvane developers <morvane@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the spell file of a role-playing game")
set(CPACK_PACKAGE_DESCRIPTION
    "Morvane edits spells.std, the spell file of a role-playing game: a plain
sequence of 89-byte records, one per spell. It shows one spell at a time in a
640 x 480 window of 16 colours with its own DOS-style controls, and keeps every
byte of the file that is not edited.

The package also holds morvane-script, the same editor without a window driven
by a script, and spelltool, which lists, shows, compares and checks spell
files and turns them into JSON or CSV and back.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morvane developers <morvane@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the runtime packages of the libraries the programs link, as
# dpkg-shlibdeps finds them (SDL2, libpng, the C++ runtime).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
