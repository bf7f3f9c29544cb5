# Builds for arm64 on an x86-64 Debian machine: Debian's cross compiler, the
# arm64 libraries installed beside the machine's own (multiarch), and the
# tests run under qemu-user. scripts/check-arm64.sh uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# Libraries and headers of arm64 only; the build's tools are the machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
