# SDL2 back end: the editor in a real window.
add_library(morvane_sdl STATIC)
target_link_libraries(morvane_sdl PUBLIC morvane_core SDL2::SDL2)
