# The editor in a real window under a private Xvfb, driven with xdotool.
if(TARGET morvane AND WIN32)
    morvane_skipped_test(app_smoke_tests
        "they drive the Linux window through X11 and inotify; the Windows window is checked by scripts/check-windows under Wine")
elseif(TARGET morvane)
    find_package(X11)
    if(X11_FOUND AND X11_Xdamage_FOUND AND X11_Xfixes_FOUND)
        morvane_test(app_smoke_tests ${CMAKE_CURRENT_LIST_DIR}/smoke_test.cpp)
        target_link_libraries(app_smoke_tests PRIVATE X11::X11 X11::Xdamage X11::Xfixes)
        add_dependencies(app_smoke_tests morvane morvane-script)
    else()
        message(WARNING "libx11-dev and libxdamage-dev are missing: no smoke test of the window")
    endif()
endif()
