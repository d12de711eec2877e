# The 8 x 8 screen font, and the program's icon drawn with it.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/font8x8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icon.cpp
)
