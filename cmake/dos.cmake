# MS-DOS real mode: this machine's g++ with -m16 (386 instructions under
# 16-bit segments), no C or C++ runtime, a flat .COM image at offset 100h.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(PLATFORM_HOME dos CACHE STRING "Which home the programs are built for" FORCE)

set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-pic -fno-pie -fno-stack-protector \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-exceptions -fno-rtti \
-ffunction-sections -fdata-sections -mregparm=3 -mpreferred-stack-boundary=2 -fomit-frame-pointer -malign-data=abi \
-freg-struct-return")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none")
