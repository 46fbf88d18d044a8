# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686)
# (preset windows-x86). Wine runs it only with its 32-bit loader (wine32),
# which needs a kernel that runs 32-bit Linux programs.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(belvano_mingw i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Wine's 32-bit loader, from a root of its own (tests/win32/wine32root.sh):
# the machine's Wine stays 64-bit only.
set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/../tests/win32/wine32root.sh run
    env WINEDEBUG=-all LC_ALL=C.UTF-8 "WINEPREFIX=${BELVANO_WINEPREFIX}" wine)
