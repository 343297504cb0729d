# Runs the program's installation test the way a user does, with no display and a temporary folder of
# its own, and checks what it leaves: nothing on the standard streams, a report that parses, and no
# test folder. The self-test is asked for with a --memory-test after it that ends the line: a switch
# without its value, which leaves the choice to the self-test. Arguments: PROGRAM, MODE ("self-test" or
# "memory-test"), FOLDER (a scratch folder). The scratch folder goes whatever the test meets.
function(fail text)
    file(REMOVE_RECURSE "${FOLDER}")
    message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
set(report "${FOLDER}/report.json")
set(arguments "--${MODE}" "${report}")
if(MODE STREQUAL "self-test")
    list(APPEND arguments "--memory-test")
endif()
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
            --unset=RIRAZOVAR_CONTENTS_DIR "TMPDIR=${FOLDER}" "${PROGRAM}" ${arguments}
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

# The steps in their order, each passed with its summary (a dot stands for the print step's semicolons,
# which would split the list).
set(names "bundled resources" "project renders" "studio actions" "vision feature print"
          "video import and screen copy" "show server" "show package" "print and printer PDF")
set(details "^show, three.js, earth, ICC profile and studio fonts present$"
            "^[0-9]+ tiles, occasion 18$"
            "^replace and undo$"
            "^768 floats$"
            "^H.264 encoded, imported and copied for the show \\([1-9][0-9]* bytes\\)$"
            "^page, modules and [0-9]+ memories$"
            "^[0-9]+ memories packaged and served$"
            "^A3 print rendered. PDF/X-1a exported and validated \\([0-9]+ bytes\\). Gelato PDF \\([1-9][0-9]* bytes\\)$")
string(JSON count ERROR_VARIABLE problem LENGTH "${text}" steps)
if(problem OR NOT count EQUAL 8)
    fail("The report holds ${count} steps: ${text}")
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
        fail("Step \"${step}\" failed: ${error}")
    endif()
    string(JSON detail GET "${text}" steps ${index} detail)
    list(GET details ${index} pattern)
    if(NOT detail MATCHES "${pattern}")
        fail("Step \"${step}\" passed saying \"${detail}\"")
    endif()
    math(EXPR index "${index} + 1")
endforeach()
if(NOT (status EQUAL 0 AND passed))
    fail("The self-test ended with status ${status}: ${text}")
endif()
file(REMOVE_RECURSE "${FOLDER}")
