# The address of the product web page: opened by Help > Web, encoded in the
# phone dialog's QR code, and the home page of the site in web/. This file
# holds the one default. The top CMakeLists.txt includes it; scripts/build-web.sh
# runs it as a script to print the address the site is built for:
#   cmake [-DBELVANO_BUILD_DIR=<build folder>] -P cmake/weburl.cmake
# prints that build's cached BELVANO_WEB_URL, or the default without a folder.
set(BELVANO_WEB_URL_PLACEHOLDER "https://belvano.example.org/")
set(BELVANO_WEB_URL "${BELVANO_WEB_URL_PLACEHOLDER}" CACHE STRING
    "Address of the product web page, opened by Help > Web and shown as a QR code")

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(BELVANO_BUILD_DIR)
        if(NOT EXISTS "${BELVANO_BUILD_DIR}/CMakeCache.txt")
            message(FATAL_ERROR "${BELVANO_BUILD_DIR} is not a configured build folder")
        endif()
        load_cache("${BELVANO_BUILD_DIR}" READ_WITH_PREFIX "" BELVANO_WEB_URL)
    endif()
    if(BELVANO_WEB_URL STREQUAL "")
        message(FATAL_ERROR "BELVANO_WEB_URL is empty")
    endif()
    if(BELVANO_WEB_URL STREQUAL BELVANO_WEB_URL_PLACEHOLDER)
        message(WARNING "BELVANO_WEB_URL is still the placeholder ${BELVANO_WEB_URL}: "
                        "pass the build folder of a program configured with "
                        "-DBELVANO_WEB_URL=<real address>")
    endif()
    # To standard output, without the line message() would add to standard error.
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${BELVANO_WEB_URL}")
endif()
