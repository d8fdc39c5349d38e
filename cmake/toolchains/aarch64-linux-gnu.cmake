# aarch64-linux-gnu.cmake - building for Debian's arm64 (64-bit ARM).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUENNIC_CROSS_TRIPLET aarch64-linux-gnu)
set(QUENNIC_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
