# The part of the MinGW-w64 toolchain files both Windows architectures share;
# the including file sets CMAKE_SYSTEM_PROCESSOR and belvano_mingw (the triplet).
set(CMAKE_SYSTEM_NAME Windows)

# The posix flavour has std::thread and friends; the win32 one does not.
set(CMAKE_C_COMPILER ${belvano_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${belvano_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${belvano_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${belvano_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW runtime DLLs to ship or to find under Wine. No link time in the
# PE header either: rebuilds of one commit give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# Each build tree gets a Wine prefix of its own unless told otherwise, so runs
# neither touch ~/.wine nor depend on what another build left there.
if(NOT BELVANO_WINEPREFIX)
    set(BELVANO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix") # top-level build folder on purpose
endif()
# UTF-8 file names on the Unix side, whatever the caller's locale.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all LC_ALL=C.UTF-8 "WINEPREFIX=${BELVANO_WINEPREFIX}" wine)
