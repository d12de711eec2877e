# Drive and directory services, heap figures, host file names, file stamps
# and the program's own files.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/dosdir.cpp
    ${CMAKE_CURRENT_LIST_DIR}/heapinfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hostfs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ownfile.cpp
)
