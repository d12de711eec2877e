# Sources of src/rc/, listed one by one.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/gui_rc.cpp
)
