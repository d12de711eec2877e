# The Windows build: Unicode calls at the edges of the platform layer, the C++
# and thread runtimes linked statically, so that the programs need no DLL but
# SDL2.dll beside them.
# _POSIX_THREAD_SAFE_FUNCTIONS: localtime_r; __USE_MINGW_ANSI_STDIO: C99 printf.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 __USE_MINGW_ANSI_STDIO=1
                        _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
add_link_options(-static)
# GCC checks printf formats on MinGW against Microsoft's printf, which lacks
# %zu; the programs use MinGW's own, and the Linux build checks every format.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-format>)
