# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64)
# and runs the results under Wine (presets windows-x64, windows-x64-soft).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(belvano_mingw x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
