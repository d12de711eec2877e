# Errors, memory, log and file utilities, module registry.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/fileutil.cpp
    ${CMAKE_CURRENT_LIST_DIR}/generr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/genmem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/genutil.cpp
)
