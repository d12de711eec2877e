# SDL2 back end: the editor in a real window.
add_library(morvane_sdl STATIC)
target_sources(morvane_sdl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sdlbackend.cpp
)
target_link_libraries(morvane_sdl PUBLIC morvane_core SDL2::SDL2)
