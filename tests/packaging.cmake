# What the install rules ship: desktop entry and AppStream data as the
# freedesktop validators see them, then the Debian package installed for real.
add_test(NAME packaging_validate
         COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/validate-install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(packaging_validate PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 120
    LABELS packaging)

# Installs the package system-wide (root only; skipped otherwise).
add_test(NAME package_deb_install COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/deb_install.sh)
set_tests_properties(package_deb_install PROPERTIES
    ENVIRONMENT "BUILD_DIR=${CMAKE_BINARY_DIR};XWIN=$<TARGET_FILE:xwin>;LC_ALL=C.UTF-8"
    SKIP_RETURN_CODE 77
    TIMEOUT 600
    LABELS package)
