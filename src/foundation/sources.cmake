# Sources of src/foundation/.
include(${CMAKE_CURRENT_LIST_DIR}/sources_core.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sources_lists.cmake)
