# Sources of src/display/, listed one by one.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/gen_disp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vga_disp.cpp
)
