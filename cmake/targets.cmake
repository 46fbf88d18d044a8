# Compiler settings for the project's own targets, applied per target (not
# through add_compile_options, which would also reach whatever a parent
# project or a dependency defines).

# -Wall -Wextra on one target; errors as well when BELVANO_WARNINGS_AS_ERRORS
# is on (the presets the tests use turn it on).
function(belvano_target_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra
            $<$<BOOL:${BELVANO_WARNINGS_AS_ERRORS}>:-Werror>)
    endif()
endfunction()

# AddressSanitizer and UBSan on one target when BELVANO_SANITIZE is on;
# undefined behaviour aborts instead of going on.
function(belvano_target_sanitizers target)
    if(NOT BELVANO_SANITIZE)
        return()
    endif()
    set(flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_compile_options(${target} PRIVATE ${flags})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY")
        target_link_options(${target} PRIVATE ${flags})
    endif()
endfunction()

# Debian's hardening flags on one target when BELVANO_HARDEN is on, as
# dpkg-buildflags gives them with hardening=+all, with the stack clash and
# control flow protection of its later releases: stack protector, checked
# string and memory functions (which need an optimised build), format
# checks, a position-independent executable, and relocations read-only and
# bound at start-up. Native Linux only: the Windows programs carry their own
# (ASLR and DEP, tests/win32/static.sh); under the sanitizers fortified
# functions would hide what they check.
if(BELVANO_HARDEN AND NOT WIN32 AND NOT EMSCRIPTEN AND NOT BELVANO_SANITIZE AND NOT BELVANO_BUILD_FUZZERS
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    set(belvano_hardened ON)
endif()
function(belvano_target_hardening target)
    if(NOT belvano_hardened)
        return()
    endif()
    target_compile_options(${target} PRIVATE -fstack-protector-strong -fstack-clash-protection
        -Wformat -Werror=format-security $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
        target_compile_options(${target} PRIVATE -fcf-protection)
    endif()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY")
        target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
    endif()
endfunction()

# What emscripten needs of every target: C++ exceptions (the core reports
# errors with them) and std::bit_cast, which its libc++ lacks. Its programs
# other than the page run under node (tests, numtext_driver): one file each,
# with the machine's file system.
function(belvano_target_platform target)
    get_target_property(type ${target} TYPE)
    # The Windows program is optimised as a whole with the layers' libraries
    # (win32/CMakeLists.txt marks it BELVANO_WHOLE_PROGRAM); fat objects, and
    # -fno-lto on every other link, keep the tests' programs as they were.
    if(MINGW AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
        get_target_property(whole ${target} BELVANO_WHOLE_PROGRAM)
        if(type STREQUAL "STATIC_LIBRARY")
            target_compile_options(${target} PRIVATE -flto -ffat-lto-objects)
        elseif(type STREQUAL "EXECUTABLE" AND NOT whole)
            target_link_options(${target} PRIVATE -fno-lto)
        endif()
    endif()
    if(NOT EMSCRIPTEN)
        return()
    endif()
    # One option group, the path quoted in it: a source folder may hold spaces.
    target_compile_options(${target} PRIVATE -fexceptions
        "SHELL:-include \"${PROJECT_SOURCE_DIR}/web/compat/bit_cast.h\"")
    if(type STREQUAL "EXECUTABLE")
        target_link_options(${target} PRIVATE -fexceptions)
        get_target_property(environment ${target} BELVANO_WEB_ENVIRONMENT)
        if(NOT environment)
            target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1
                -sSINGLE_FILE=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
        endif()
    endif()
endfunction()

# Rebuilds give the same bytes: no build folder in any binary (__FILE__,
# debug information), whichever folders the tree and the build are in. The
# build folder's mapping comes last, so it wins where it lies inside the tree.
function(belvano_target_reproducible target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
            "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
    endif()
endfunction()

# The tests' own code is checks and scaffolding, not what ships: where the
# build optimises with debug information (the test presets), it is compiled
# at -Og with line tables, in half the time of -O2 -g for the larger test
# files. The code under test keeps the build's flags, as does a test's program
# marked BELVANO_PROGRAM_FLAGS (a reference the program is measured against).
function(belvano_target_test_flags target)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(program_flags ${target} BELVANO_PROGRAM_FLAGS)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND relative MATCHES "^tests(/|$)" AND NOT program_flags)
        target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-Og;-g1>")
    endif()
endfunction()

# All of the above on every compiled target defined under <dir>: called once,
# at the end of the top CMakeLists.txt, so no folder can forget it.
function(belvano_configure_own_targets dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "EXECUTABLE|LIBRARY" AND NOT type STREQUAL "INTERFACE_LIBRARY")
            belvano_target_warnings(${target})
            belvano_target_sanitizers(${target})
            belvano_target_hardening(${target})
            belvano_target_platform(${target})
            belvano_target_reproducible(${target})
            belvano_target_test_flags(${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        belvano_configure_own_targets(${subdir})
    endforeach()
endfunction()
