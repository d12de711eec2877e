# The spelltool command-line companion.
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(morvane_core PRIVATE nlohmann_json::nlohmann_json)
target_sources(morvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/csvimport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/csvtext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fieldtable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fieldtext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jsonimport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/matching.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spellcheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spelldiff.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spellfile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spellmerge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spellset.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spelltext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/spelltool.cpp
)
