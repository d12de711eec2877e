# Sources of src/gui/.
include(${CMAKE_CURRENT_LIST_DIR}/controls.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lists_menus_boxes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/textbox_files.cmake)
