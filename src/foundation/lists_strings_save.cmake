# Doubly linked list, string helpers, safe save.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/dbllist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/genstrin.cpp
    ${CMAKE_CURRENT_LIST_DIR}/safesave.cpp
)
