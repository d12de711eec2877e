# Sources of src/gui/.
include(${CMAKE_CURRENT_LIST_DIR}/sources_1.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sources_2.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sources_3.cmake)
