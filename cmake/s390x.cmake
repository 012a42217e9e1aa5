# IBM Z Linux, big-endian, run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CROSS_TRIPLE s390x-linux-gnu)
set(QEMU_CPU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
