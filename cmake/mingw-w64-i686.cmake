# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686):
#   cmake -S . -B build-windows-x86 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# The 32-bit program runs on every Windows; Wine runs it only with the 32-bit
# loader (wine32), which needs a kernel that runs 32-bit Linux programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(belvano_mingw i686-w64-mingw32)
set(CMAKE_C_COMPILER ${belvano_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${belvano_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${belvano_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${belvano_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

if(NOT BELVANO_WINEPREFIX)
    set(BELVANO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all LC_ALL=C.UTF-8 "WINEPREFIX=${BELVANO_WINEPREFIX}" wine)
