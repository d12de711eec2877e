# Headless back end: framebuffer in memory, posted input, virtual clock.
add_library(morvane_headless STATIC)
target_link_libraries(morvane_headless PUBLIC morvane_core PNG::PNG)
