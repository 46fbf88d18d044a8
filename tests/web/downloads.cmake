# The download list of the site this web build makes (web/downloads.cmake),
# checked in a headless Chromium against the folder it was made from and
# this checkout's commit. Not heavy: the web build with downloads runs once,
# in scripts/test.sh, after the Windows installers are built.
find_program(BELVANO_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT BELVANO_DEBIAN_PYTHON)
    set(BELVANO_DEBIAN_PYTHON python3)
endif()
add_test(NAME web_downloads
    COMMAND ${BELVANO_DEBIAN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/site_downloads.py
            --site ${PROJECT_BINARY_DIR}/site
            --downloads ${BELVANO_DOWNLOADS_DIR}
            --source ${PROJECT_SOURCE_DIR}
            --screenshot ${CMAKE_CURRENT_BINARY_DIR}/web/downloads-phone.png)
# Chromium takes both cores while it starts; nothing else runs beside it.
set_tests_properties(web_downloads PROPERTIES LABELS web PROCESSORS 2 RUN_SERIAL ON TIMEOUT 300)
