# Drive and directory services, heap figures, host file names, file stamps
# and the program's own files.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/dosdir.cpp
    ${CMAKE_CURRENT_LIST_DIR}/heapinfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hostfs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ownfile.cpp
)
# The file steps of the safe save: the one source of this system.
if(WIN32)
    target_sources(morvane_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/filesteps_win32.cpp)
else()
    target_sources(morvane_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/filesteps_posix.cpp)
endif()
