# Linux on another processor: clang with Debian's cross sysroot in
# /usr/TRIPLE (libc6-dev-ARCH-cross and the libgcc and libstdc++ ones, which
# install beside g++-multilib, unlike the cross g++), GNU ld from
# binutils-TRIPLE, and the tests run under qemu-user. The processor's own
# file sets CROSS_TRIPLE and QEMU_CPU, then includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${CROSS_TRIPLE})
set(cross_sysroot /usr/${CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${cross_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The binutils of the target, for the install's strip and objcopy.
set(CMAKE_OBJCOPY ${CROSS_TRIPLE}-objcopy CACHE FILEPATH "objcopy for the target")
set(CMAKE_STRIP ${CROSS_TRIPLE}-strip CACHE FILEPATH "strip for the target")
# qemu finds the target's dynamic loader and libc in the sysroot.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${QEMU_CPU} -L ${cross_sysroot})
