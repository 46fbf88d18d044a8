# Lint gates over our own sources: clang-tidy against this build's compile
# commands, and clang-format. Both read the configuration checked in at the top.
add_test(NAME lint_clang_tidy
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lint/clang_tidy.sh ${CMAKE_BINARY_DIR} 2)
# It runs two clang-tidy processes at once; ctest -j2 then runs nothing beside it.
set_tests_properties(lint_clang_tidy PROPERTIES LABELS lint PROCESSORS 2 TIMEOUT 600)

add_test(NAME lint_clang_format COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/lint/clang_format.sh)
set_tests_properties(lint_clang_format PROPERTIES LABELS lint TIMEOUT 120)
