#!/usr/bin/env bash
# test-cross.sh - builds Quennic for another of Debian's architectures and
# runs its tests under qemu's user-mode emulator.
#
#   scripts/test-cross.sh arm64|armhf [CMAKE-OPTION]...
#
# build-ARCH is the cross build: the program, its package and its tests,
# which ctest runs under the emulator (the package's among them, on the
# package made for ARCH). build-ARCH-window is a native build of the window
# tests that drives build-ARCH's program under the emulator, waiting on it
# four times as long as on a native one. Each CMAKE-OPTION goes to both.
# It needs what `install-deps.sh cross ARCH` and `install-deps.sh test`
# install.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
    arm64) toolchain=aarch64-linux-gnu qemu=qemu-aarch64-static ;;
    armhf) toolchain=arm-linux-gnueabihf qemu=qemu-arm-static ;;
    *)
        echo "usage: $0 arm64|armhf [CMAKE-OPTION]..." >&2
        exit 2
        ;;
esac
build=build-$1
shift

cmake -S . -B "$build" --toolchain "cmake/toolchains/$toolchain.cmake" "$@"
cmake --build "$build" -j4
ctest --test-dir "$build" --output-on-failure -j4

cmake -S . -B "$build-window" "-DQUENNIC_TEST_PROGRAM=$qemu;-L;/;$PWD/$build/quennic" -DQUENNIC_TEST_TIME_SCALE=4 "$@"
cmake --build "$build-window" -j4 --target program_window_tests
ctest --test-dir "$build-window" --output-on-failure -L window
