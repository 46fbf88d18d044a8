# The commit a build is made from: `git rev-parse HEAD`, with "-dirty" when
# the tree has changes git would show (untracked files included: a new help
# page is built into the program). Empty outside a git checkout. The web
# build includes it to check the downloads it lists; scripts/release.sh runs
# it as a script so both mean the same thing by "dirty":
#   cmake -P cmake/sourcecommit.cmake
function(belvano_source_commit out)
    set(${out} "" PARENT_SCOPE)
    find_package(Git QUIET)
    if(NOT GIT_FOUND)
        return()
    endif()
    get_filename_component(tree "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${tree} rev-parse --verify HEAD
                    OUTPUT_VARIABLE head RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(failed)
        return()
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${tree} status --porcelain
                    OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT changes STREQUAL "")
        string(APPEND head "-dirty")
    endif()
    set(${out} "${head}" PARENT_SCOPE)
endfunction()

# The time a build stamps where a format wants one, in seconds since 1970:
# SOURCE_DATE_EPOCH when the caller sets it, else the commit's time, so two
# builds of one commit agree; 0 outside a git checkout.
function(belvano_source_date out)
    set(${out} 0 PARENT_SCOPE)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
            message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: $ENV{SOURCE_DATE_EPOCH}")
        endif()
        set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
        return()
    endif()
    find_package(Git QUIET)
    if(NOT GIT_FOUND)
        return()
    endif()
    get_filename_component(tree "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${tree} log -1 --format=%ct
                    OUTPUT_VARIABLE seconds RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND seconds MATCHES "^[0-9]+$")
        set(${out} ${seconds} PARENT_SCOPE)
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    belvano_source_commit(commit)
    if(commit STREQUAL "")
        message(FATAL_ERROR "not a git checkout: no commit to name")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${commit}")
endif()
