# The program's test switches typed as a user types them, with no display and a home and a temporary
# folder of their own. Used wrongly, with a report path outside the temporary folders or one already
# taken, each ends the program at once with status 2 alone: nothing printed on either stream, nothing
# written. A switch that ends the line has no value and asks for no test: the program starts as it does
# without a switch (here, with no display, the window's start-up ends it) and writes no report. The
# refused paths lie outside /tmp wherever the build tree lies (a clone under /tmp makes every path of its
# own acceptable). Arguments: PROGRAM, FOLDER (a scratch folder).
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}/home" "${FOLDER}/temporary" "${FOLDER}/work")
file(WRITE "${FOLDER}/temporary/taken.json" "mine")

# Runs the program with the arguments; sets status, output and errors in the caller.
function(launch)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                --unset=RIRAZOVAR_CONTENTS_DIR --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME --unset=XDG_CACHE_HOME
                "HOME=${FOLDER}/home" "TMPDIR=${FOLDER}/temporary" "LANG=C.UTF-8" "${PROGRAM}" ${ARGN}
        WORKING_DIRECTORY "${FOLDER}/work"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE out
        ERROR_VARIABLE err
        TIMEOUT 120)
    set(status "${result}" PARENT_SCOPE)
    set(output "${out}" PARENT_SCOPE)
    set(errors "${err}" PARENT_SCOPE)
endfunction()

# What the temporary folder holds besides the file put there.
function(written into)
    file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${FOLDER}/temporary" "${FOLDER}/temporary/*")
    list(REMOVE_ITEM found "taken.json")
    set(${into} "${found}" PARENT_SCOPE)
endfunction()

# Bad use: each case's arguments, joined by "|".
set(bad
    "--self-test|/nowhere/report.json"
    "--memory-test|/tmp-elsewhere/report.json"
    "--self-test|${FOLDER}/temporary/taken.json"
    "--self-test|${FOLDER}/temporary"
    "--memory-test|/nowhere/report.json|--self-test|${FOLDER}/temporary/report.json"
    "--self-test|/nowhere/report.json|--memory-test")
foreach(case IN LISTS bad)
    string(REPLACE "|" ";" arguments "${case}")
    launch(${arguments})
    written(left)
    if(NOT status EQUAL 2 OR NOT output STREQUAL "" OR NOT errors STREQUAL "" OR NOT left STREQUAL "")
        message(FATAL_ERROR "rirazovar ${arguments} ended with status ${status}, printing \"${output}\" and on "
                            "standard error \"${errors}\", and wrote \"${left}\": bad use ends with status 2 alone")
    endif()
endforeach()

# No test asked for: as the program without a switch.
launch()
set(started_status "${status}")
set(started_output "${output}")
set(started_errors "${errors}")
if(status EQUAL 2)
    message(FATAL_ERROR "rirazovar without a switch ended with status 2: ${output}${errors}")
endif()
set(starting
    "--self-test"
    "--memory-test"
    "--keep-package|--self-test")
foreach(case IN LISTS starting)
    string(REPLACE "|" ";" arguments "${case}")
    launch(${arguments})
    written(left)
    if(NOT status STREQUAL started_status OR NOT output STREQUAL started_output OR NOT errors STREQUAL started_errors
       OR NOT left STREQUAL "")
        message(FATAL_ERROR "rirazovar ${arguments} ended with status ${status}, printing \"${output}${errors}\" and "
                            "writing \"${left}\", where the program without a switch ended with status "
                            "${started_status}, printing \"${started_output}${started_errors}\"")
    endif()
endforeach()
file(REMOVE_RECURSE "${FOLDER}")
