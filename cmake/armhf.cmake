# 32-bit Arm Linux (hard float) with a 64-bit time_t and file offsets, as
# Debian now builds it, run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CROSS_TRIPLE arm-linux-gnueabihf)
set(QEMU_CPU arm)
set(CMAKE_CXX_FLAGS_INIT "-D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64")
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
