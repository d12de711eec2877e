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
# The programs sit in the install folder itself, not in a bin folder below it.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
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

# The files the installer puts in place, as install_windows.cmake installs
# them. The uninstaller removes each only while it is as installed (its time
# of last change is the one noted at the installation); the others, and what
# was made in the folder since, are kept and named in "Kept by the
# uninstaller.txt" there (and in a message when it does not run silently).
set(MORVANE_RELEASE_FILES morvane.exe morvane-script.exe spelltool.exe SDL2.dll morvane.rc
    README.txt LICENSE.txt examples\\spells.std examples\\spells.json)
set(MORVANE_STAMP_KEY "Software\\Morvane\\Installed files")
set(stamp "")
set(keep "  StrCpy $R9 \"\"\n")
set(restore "")
set(index 0)
foreach(file IN LISTS MORVANE_RELEASE_FILES)
    string(APPEND stamp "  GetFileTime \"$INSTDIR\\${file}\" $0 $1\n"
        "  WriteRegStr SHCTX \"${MORVANE_STAMP_KEY}\" \"${file}\" \"$0 $1\"\n")
    string(APPEND keep "  IfFileExists \"$INSTDIR\\${file}\" 0 morvane_kept_${index}\n"
        "  ReadRegStr $2 SHCTX \"${MORVANE_STAMP_KEY}\" \"${file}\"\n"
        "  GetFileTime \"$INSTDIR\\${file}\" $0 $1\n"
        "  StrCmp \"$0 $1\" $2 morvane_kept_${index}\n"
        "  Rename \"$INSTDIR\\${file}\" \"$INSTDIR\\${file}.morvane-kept\"\n"
        "  morvane_kept_${index}:\n")
    string(APPEND restore "  IfFileExists \"$INSTDIR\\${file}.morvane-kept\" 0 +2\n"
        "  Rename \"$INSTDIR\\${file}.morvane-kept\" \"$INSTDIR\\${file}\"\n")
    math(EXPR index "${index} + 1")
endforeach()
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "${stamp}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "${keep}")
# After the files are removed (this part runs twice there; the second time
# finds nothing to do): the kept files come back and are named.
set(CPACK_NSIS_DELETE_ICONS_EXTRA "${restore}  Call un.MorvaneNameKept\n")
set(CPACK_NSIS_DEFINES "
Function un.MorvaneNameKept
  StrCmp $R8 \"named\" morvane_named
  StrCpy $R8 \"named\"
  DeleteRegKey SHCTX \"${MORVANE_STAMP_KEY}\"
  Delete \"$INSTDIR\\Kept by the uninstaller.txt\"
  StrCpy $R9 \"\"
  FindFirst $0 $1 \"$INSTDIR\\*.*\"
  morvane_top:
    StrCmp $1 \"\" morvane_top_done
    StrCmp $1 \".\" morvane_top_next
    StrCmp $1 \"..\" morvane_top_next
    IfFileExists \"$INSTDIR\\$1\\*.*\" 0 morvane_top_file
    FindFirst $2 $3 \"$INSTDIR\\$1\\*.*\"
    morvane_sub:
      StrCmp $3 \"\" morvane_sub_done
      StrCmp $3 \".\" morvane_sub_next
      StrCmp $3 \"..\" morvane_sub_next
      StrCpy $R9 \"$R9$\\r$\\n  $1\\$3\"
      morvane_sub_next:
      FindNext $2 $3
      Goto morvane_sub
    morvane_sub_done:
    FindClose $2
    Goto morvane_top_next
    morvane_top_file:
    StrCpy $R9 \"$R9$\\r$\\n  $1\"
    morvane_top_next:
    FindNext $0 $1
    Goto morvane_top
  morvane_top_done:
  FindClose $0
  StrCmp $R9 \"\" morvane_named
  FileOpen $4 \"$INSTDIR\\Kept by the uninstaller.txt\" w
  FileWrite $4 \"Morvane was uninstalled. These files in $INSTDIR were changed or made since it was installed, and are kept:$\\r$\\n$R9$\\r$\\n\"
  FileClose $4
  MessageBox MB_OK|MB_ICONINFORMATION \"These files in $INSTDIR were changed or made since Morvane was installed, and are kept:$\\r$\\n$R9\" /SD IDOK
  morvane_named:
FunctionEnd
")

# The NSIS commands above hold quotes and backslashes: passed as written.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
