# SDL2 back end: the editor in a real window.
add_library(morvane_sdl STATIC)
target_sources(morvane_sdl PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/sdlbackend.cpp
)
target_link_libraries(morvane_sdl PUBLIC morvane_core SDL2::SDL2)
if(EMSCRIPTEN)
    # The page around the canvas.
    target_sources(morvane_sdl PRIVATE ${CMAKE_CURRENT_LIST_DIR}/webpage.cpp)
endif()
# Xlib, under SDL's X11 video driver, for the error handler of a closing window.
find_package(X11)
if(X11_FOUND)
    target_compile_definitions(morvane_sdl PRIVATE MORVANE_HAVE_X11)
    target_link_libraries(morvane_sdl PRIVATE X11::X11)
endif()
