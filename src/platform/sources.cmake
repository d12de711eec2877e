# Sources of src/platform/: the DOS drive/directory view and heap figures,
# then the screen, font, mouse driver, keyboard, timer and text screen.
include(${CMAKE_CURRENT_LIST_DIR}/dos_services.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/machine.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/font_icon.cmake)
