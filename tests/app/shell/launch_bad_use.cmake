# The program's test switches used wrongly, typed as a user types them, with no display and a home and
# a temporary folder of their own: each ends the program at once with status 2 and one line on standard
# error, in the user's language, that says what the switch needs; nothing is printed to standard output
# and nothing is written. The refused paths lie outside /tmp wherever the build tree lies (a clone under
# /tmp makes every path of its own acceptable). Arguments: PROGRAM, FOLDER (a scratch folder).
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/home")
set(english "needs the path of a new report file in the temporary folder.")
set(german "braucht den Pfad einer neuen Berichtsdatei im temporären Ordner.")

# Each case: the language, the switch the line names, then the arguments, joined by "|".
set(cases
    "en|--self-test|--self-test"
    "en|--memory-test|--memory-test"
    "en|--self-test|--self-test|/nowhere/report.json"
    "en|--memory-test|--memory-test|/tmp-elsewhere/report.json"
    "en|--memory-test|--self-test|${FOLDER}/report.json|--memory-test"
    "de|--self-test|--self-test")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(POP_FRONT parts language misused)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                --unset=RIRAZOVAR_CONTENTS_DIR --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME --unset=XDG_CACHE_HOME
                --unset=LC_ALL --unset=LC_MESSAGES "HOME=${FOLDER}/home" "TMPDIR=${FOLDER}" "LANGUAGE=${language}"
                "LANG=C.UTF-8" "${PROGRAM}" ${parts}
        RESULT_VARIABLE status
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        TIMEOUT 60)
    if(language STREQUAL "de")
        set(expected "rirazovar: ${misused} ${german}\n")
    else()
        set(expected "rirazovar: ${misused} ${english}\n")
    endif()
    if(NOT status EQUAL 2 OR NOT output STREQUAL "" OR NOT errors STREQUAL expected)
        message(FATAL_ERROR "rirazovar ${parts} (${language}) ended with status ${status}, printing \"${output}\" "
                            "and on standard error \"${errors}\" instead of \"${expected}\"")
    endif()
endforeach()

file(GLOB_RECURSE left RELATIVE "${FOLDER}" "${FOLDER}/*")
if(NOT left STREQUAL "")
    message(FATAL_ERROR "Bad use left ${left}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
