# Cross-compiles for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686)
# and runs the results under Wine, which needs wine32 (i386) for them
# (preset windows-x86).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(belvano_mingw i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
