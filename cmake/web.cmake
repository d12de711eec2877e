# The web build (emscripten): the editor for a page in build-web/site/ and
# spelltool for Node. Node runs the build's own tools on the host's files.
set(MORVANE_WEB_SITE ${CMAKE_BINARY_DIR}/site)

# Tools run by the build and spelltool see the host's files.
foreach(tool make_icon spelltool)
    target_link_options(${tool} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endforeach()

# The editor: its blocking loop and modal boxes run unchanged under Asyncify,
# which gives the browser its turn at every wait. The layout is embedded where
# the editor looks beside its executable (the page names it /app/bin/morvane).
add_executable(morvane_web ${CMAKE_SOURCE_DIR}/src/bin/morvane_web.cpp)
target_link_libraries(morvane_web PRIVATE morvane_app morvane_sdl)
set_target_properties(morvane_web PROPERTIES OUTPUT_NAME morvane
                                             RUNTIME_OUTPUT_DIRECTORY ${MORVANE_WEB_SITE})
target_link_options(morvane_web PRIVATE
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144 -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,ccall,callMain,addRunDependency,removeRunDependency -sENVIRONMENT=web -lidbfs.js
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/data/morvane.rc@/app/bin/morvane.rc"
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/examples/spells.std@/app/spells.std")
set_property(TARGET morvane_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/data/morvane.rc
                                                              ${CMAKE_SOURCE_DIR}/examples/spells.std)

# The page around it, the icon, and the sample file beside the page as well
# (the editor holds its own copy for a first visit).
set(MORVANE_WEB_PAGE index.html morvane-page.js morvane.css manifest.webmanifest)
set(site_files)
foreach(file ${MORVANE_WEB_PAGE})
    add_custom_command(OUTPUT ${MORVANE_WEB_SITE}/${file}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${file}
                ${MORVANE_WEB_SITE}/${file}
        DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
    list(APPEND site_files ${MORVANE_WEB_SITE}/${file})
endforeach()
add_custom_command(OUTPUT ${MORVANE_WEB_SITE}/morvane.png ${MORVANE_WEB_SITE}/spells.std
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MORVANE_ICON_DIR}/morvane.png
            ${MORVANE_WEB_SITE}/morvane.png
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/examples/spells.std
            ${MORVANE_WEB_SITE}/spells.std
    DEPENDS icons ${MORVANE_ICON_DIR}/morvane.png ${CMAKE_SOURCE_DIR}/examples/spells.std)
list(APPEND site_files ${MORVANE_WEB_SITE}/morvane.png ${MORVANE_WEB_SITE}/spells.std)
add_custom_target(web_site ALL DEPENDS morvane_web ${site_files})
