# This build's number, which feedback reports, problem reports and crash records name beside the
# version: `-DRirazovarBuildNumber=…` when the builder gives one; else the short hash of the commit the
# source tree is at, when the tree is a git checkout of its own; else the day of the build (UTC, as
# yyyymmdd), taken from SOURCE_DATE_EPOCH when that is set, so that the same sources build the same bytes.
# It is read when CMake configures the tree, not at every build: a commit made afterwards shows once CMake
# runs again (a fresh checkout configures anew), and only the files that name the number compile again.
set(RirazovarBuildNumber "" CACHE STRING "This build's number, named in feedback and problem reports; empty: the commit's short hash, else the build's day")

function(rirazovar_build_number result)
    if(NOT RirazovarBuildNumber STREQUAL "")
        set(${result} "${RirazovarBuildNumber}" PARENT_SCOPE)
        return()
    endif()
    find_package(Git QUIET)
    if(GIT_FOUND)
        # Only the tree's own repository counts: a source tree unpacked inside another checkout is not it.
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" rev-parse --show-toplevel
                        OUTPUT_VARIABLE top RESULT_VARIABLE top_status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(top_status EQUAL 0)
            file(REAL_PATH "${top}" top)
            file(REAL_PATH "${PROJECT_SOURCE_DIR}" source)
        endif()
        if(top_status EQUAL 0 AND top STREQUAL source)
            execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" rev-parse --short HEAD
                            OUTPUT_VARIABLE hash RESULT_VARIABLE hash_status OUTPUT_STRIP_TRAILING_WHITESPACE
                            ERROR_QUIET)
            if(hash_status EQUAL 0 AND hash MATCHES "^[0-9a-f]+$")
                set(${result} "${hash}" PARENT_SCOPE)
                return()
            endif()
        endif()
    endif()
    # string(TIMESTAMP) follows SOURCE_DATE_EPOCH by itself.
    string(TIMESTAMP day "%Y%m%d" UTC)
    set(${result} "${day}" PARENT_SCOPE)
endfunction()
