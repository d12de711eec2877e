# cmake -DGROFF=groff -DPAGE=FILE -P man_check.cmake: fails when groff has
# anything at all to say about the man page, or renders it empty.
execute_process(COMMAND ${GROFF} -ww -man -Tutf8 -P-bcou ${PAGE}
                OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR NOT text MATCHES "NAME.*SYNOPSIS.*EXIT STATUS")
    message(FATAL_ERROR "${PAGE}: status ${status}\n${warnings}")
endif()
