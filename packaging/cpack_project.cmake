# Read by cpack for each generator.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_BELVANO_CONFIGURED_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR
        "This build is configured with prefix '${CPACK_BELVANO_CONFIGURED_PREFIX}', but the "
        "Debian package installs under /usr: configure with -DCMAKE_INSTALL_PREFIX=/usr "
        "(scripts/package.sh and scripts/test.sh do).")
endif()
