# Headless back end: framebuffer in memory, posted input, virtual clock.
add_library(morvane_headless STATIC)
target_sources(morvane_headless PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/headless.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pngwrite.cpp
)
target_link_libraries(morvane_headless PUBLIC morvane_core PNG::PNG)
