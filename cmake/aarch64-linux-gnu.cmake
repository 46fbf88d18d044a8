# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu and
# runs the results under qemu-user (preset arm64). There long double is the
# 128-bit format, so the core takes the software extended path by itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(belvano_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${belvano_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${belvano_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${belvano_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's loader and libraries come from the cross toolchain's sysroot.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${belvano_triplet})
