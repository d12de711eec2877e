# Sources of src/platform/: the DOS drive/directory view and heap figures,
# then the screen, font, mouse driver, keyboard, timer and text screen.
include(${CMAKE_CURRENT_LIST_DIR}/sources_dos.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sources_machine.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sources_font.cmake)
