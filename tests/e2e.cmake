find_package(X11 REQUIRED)
add_executable(xwin e2e/xwin.cpp)
target_link_libraries(xwin PRIVATE X11::X11)

# belvano_add_e2e(<name> <script>): a shell script driving the real binary under Xvfb.
function(belvano_add_e2e name script)
    add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${script})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "BELVANO=$<TARGET_FILE:belvano>;XWIN=$<TARGET_FILE:xwin>;LC_ALL=C.UTF-8"
        TIMEOUT 120
        LABELS e2e)
endfunction()

belvano_add_e2e(e2e_close_box close_box.sh)
belvano_add_e2e(e2e_language_choice language_choice.sh)
belvano_add_e2e(e2e_save_failure save_failure.sh)
belvano_add_e2e(e2e_hostile_settings hostile_settings.sh)
