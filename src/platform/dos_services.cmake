# Drive and directory services, heap figures.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/dosdir.cpp
    ${CMAKE_CURRENT_LIST_DIR}/heapinfo.cpp
)
