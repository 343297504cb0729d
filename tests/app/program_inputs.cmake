# What the program reads at run time from beside it in the build tree is made whenever the program is
# built, also when only the program is asked for (as scripts/run asks): every file the build makes under
# Resources/ and SharedSupport/ is among what ninja builds for the program, and so is each run-time part
# named in PARTS, which the build must make. Arguments: NINJA, BUILD (the build tree), PARTS (paths below
# the build tree, joined by "|").
cmake_minimum_required(VERSION 3.25)
function(ninja_lines into)
    execute_process(COMMAND "${NINJA}" -C "${BUILD}" -t ${ARGN}
                    RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "ninja -t ${ARGN} failed (${status}): ${errors}")
    endif()
    # A line a list element: a path holds no line break, but may hold a semicolon.
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    list(REMOVE_ITEM lines "")
    set(${into} "${lines}" PARENT_SCOPE)
endfunction()

# Everything the program is built from, its inputs' inputs and the targets it waits for included: the
# files of ninja's graph of it (its other nodes are labelled with the rules that make files).
ninja_lines(graph graph rirazovar)
set(inputs)
foreach(line IN LISTS graph)
    if(line MATCHES "\\[label=\"([^\"]*)\"")
        list(APPEND inputs "${CMAKE_MATCH_1}")
    endif()
endforeach()
# Every file the build makes ("path: rule"), those of the run-time folders kept.
ninja_lines(targets targets all)
set(made)
foreach(line IN LISTS targets)
    string(REGEX REPLACE ": [^:]*$" "" path "${line}")
    if(path MATCHES "^(Resources|SharedSupport)/")
        list(APPEND made "${path}")
    endif()
endforeach()

string(REPLACE "|" ";" parts "${PARTS}")
set(problems)
foreach(part IN LISTS parts)
    if(NOT part IN_LIST made)
        list(APPEND problems "${part} is not made by the build")
    endif()
endforeach()
foreach(path IN LISTS made)
    if(NOT path IN_LIST inputs)
        list(APPEND problems "${path} is made, but not before the program")
    endif()
endforeach()
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "The program is built without what it reads at run time:\n  ${text}")
endif()
list(LENGTH made count)
message(STATUS "${count} run-time files are made before the program")
