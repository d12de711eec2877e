# The Windows build: Unicode calls at the edges of the platform layer, the C++
# and thread runtimes linked statically, so that the programs need no DLL but
# SDL2.dll beside them.
# _POSIX_THREAD_SAFE_FUNCTIONS: localtime_r; __USE_MINGW_ANSI_STDIO: C99 printf.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 __USE_MINGW_ANSI_STDIO=1
                        _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
add_link_options(-static)
# Release as the Linux build optimises (-O2): GCC 12 warns falsely of
# overlapping copies in std::string at -O3 (-Wrestrict).
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# zlib (under libpng) linked in, not as zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
# GCC checks printf formats on MinGW against Microsoft's printf, which lacks
# %zu; the programs use MinGW's own, and the Linux build checks every format.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-format>)

enable_language(RC)
# Version information and the manifest (UTF-8 as the program's code page) for
# a program; the editor also carries the icon drawn by make_icon.
function(morvane_windows_resources target description)
    set(MORVANE_RC_NAME ${target})
    set(MORVANE_RC_DESCRIPTION ${description})
    set(MORVANE_RC_MANIFEST ${CMAKE_SOURCE_DIR}/cmake/windows.manifest)
    set(MORVANE_RC_ICON "")
    if(ARGN STREQUAL "ICON")
        set(MORVANE_RC_ICON "1 ICON \"${MORVANE_ICON_DIR}/morvane.ico\"")
    endif()
    set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/windows.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
        "${CMAKE_SOURCE_DIR}/cmake/windows.manifest;${MORVANE_ICON_DIR}/morvane.ico")
    if(MORVANE_RC_ICON)
        add_dependencies(${target} icons)
    endif()
endfunction()
