# Sources of src/foundation/.
include(${CMAKE_CURRENT_LIST_DIR}/errors_files.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lists_strings_save.cmake)
