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

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    belvano_source_commit(commit)
    if(commit STREQUAL "")
        message(FATAL_ERROR "not a git checkout: no commit to name")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${commit}")
endif()
