# Screen, saved images, font, mouse driver, console keyboard, host requests, timer tick,
# text screen.
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/backend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clipboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/conkbd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hostreq.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mousedrv.cpp
    ${CMAKE_CURRENT_LIST_DIR}/textscr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timertick.cpp
)
