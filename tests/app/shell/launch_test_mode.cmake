# Runs the program's installation test the way a user does, with no display and a temporary folder of
# its own, and checks what it leaves: nothing on the standard streams, a report that parses, and no
# test folder. Arguments: PROGRAM, MODE ("self-test" or "memory-test"), FOLDER (a scratch folder),
# WEB (the show web application folder the program reads). The scratch folder goes whatever the test meets.
function(fail text)
    file(REMOVE_RECURSE "${FOLDER}")
    message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
set(report "${FOLDER}/report.json")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
            --unset=RIRAZOVAR_CONTENTS_DIR "TMPDIR=${FOLDER}" "${PROGRAM}" "--${MODE}" "${report}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT output STREQUAL "" OR NOT errors STREQUAL "")
    fail("The ${MODE} printed: ${output}${errors}")
endif()
file(GLOB left RELATIVE "${FOLDER}" "${FOLDER}/*" "${FOLDER}/.*")
if(NOT left STREQUAL "report.json")
    fail("The ${MODE} left ${left} (status ${status})")
endif()
file(READ "${report}" text)
string(JSON passed ERROR_VARIABLE problem GET "${text}" passed)
if(problem)
    fail("The ${MODE} wrote a report without its outcome (${problem}): ${text}")
endif()

if(MODE STREQUAL "memory-test")
    if(NOT status EQUAL 0 OR NOT passed)
        fail("The memory test failed with status ${status}: ${text}")
    endif()
    message(STATUS "The memory test: ${text}")
    file(REMOVE_RECURSE "${FOLDER}")
    return()
endif()

# The steps in their order; without the show web application (it is installed on its own) the steps
# that need it fail naming what is missing, and every other step passes.
set(names "bundled resources" "project renders" "studio actions" "vision feature print"
          "video import and screen copy" "show server" "show package" "print and printer PDF")
string(JSON count ERROR_VARIABLE problem LENGTH "${text}" steps)
if(problem OR NOT count EQUAL 8)
    fail("The report holds ${count} steps: ${text}")
endif()
set(web_installed FALSE)
if(EXISTS "${WEB}/show.html" AND EXISTS "${WEB}/show.js" AND EXISTS "${WEB}/vendor/three.module.min.js")
    set(web_installed TRUE)
endif()
set(index 0)
foreach(name IN LISTS names)
    string(JSON step GET "${text}" steps ${index} step)
    string(JSON ok GET "${text}" steps ${index} ok)
    if(NOT step STREQUAL name)
        fail("Step ${index} is \"${step}\", not \"${name}\"")
    endif()
    if(NOT ok)
        string(JSON error GET "${text}" steps ${index} error)
        if(web_installed OR NOT error MATCHES "^missing web/")
            fail("Step \"${step}\" failed: ${error}")
        endif()
    endif()
    math(EXPR index "${index} + 1")
endforeach()
if(web_installed AND NOT (status EQUAL 0 AND passed))
    fail("The self-test ended with status ${status}: ${text}")
elseif(NOT web_installed AND NOT status EQUAL 1)
    fail("Without the show web application the self-test ended with status ${status}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
