#!/usr/bin/env bash
# test-cross.sh - builds Quennic for another of Debian's architectures, or
# for Windows, and runs its tests under qemu's user-mode emulator or Wine.
#
#   scripts/test-cross.sh arm64|armhf|windows [CMAKE-OPTION]...
#
# build-ARCH is the cross build: the program, its package and its tests,
# which ctest runs under the emulator (the package's among them, on the
# package made for ARCH). build-ARCH-window is a native build of the window
# tests that drives build-ARCH's program under the emulator, waiting on it
# four times as long as on a native one (Wine: twice). The Windows build's
# tests draw through Wine on an X server of their own. Each CMAKE-OPTION goes
# to both. It needs what `install-deps.sh cross ARCH` and `install-deps.sh
# test` install.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each is a preset of CMakePresets.json, which builds in build-ARCH.
build=$PWD/build-${1:-}
case "${1:-}" in
    arm64) program="qemu-aarch64-static;-L;/;$build/quennic" scale=4 ;;
    armhf) program="qemu-arm-static;-L;/;$build/quennic" scale=4 ;;
    windows)
        scale=2
        program="env;WINEPREFIX=$build/wine;WINEDEBUG=-all;/usr/lib/wine/wine64;$build/quennic.exe"
        ;;
    *)
        echo "usage: $0 arm64|armhf|windows [CMAKE-OPTION]..." >&2
        exit 2
        ;;
esac
target=$1
shift
# Wine's session in the build's prefix (its wineserver, and the Windows
# services it starts) ends on every way out, failed or not.
if [ "$target" = windows ]; then
    trap 'WINEPREFIX="$build/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
fi

cmake --preset "$target" "$@"
cmake --build --preset "$target"
# Wine now and then fails to start a program at all: it ends at once, having
# written nothing. Under Wine each test has a second try, and the first one's
# failure stays in the log.
again=()
if [ "$target" = windows ]; then
    again=(--repeat until-pass:2)
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j4 "${again[@]}"
else
    ctest --test-dir "$build" --output-on-failure -j4
fi

cmake -S . -B "$build-window" "-DQUENNIC_TEST_PROGRAM=$program" "-DQUENNIC_TEST_TIME_SCALE=$scale" "$@"
cmake --build "$build-window" -j4 --target program_window_tests
# One at a time, as ctest runs them: the Windows programs run in one Wine
# prefix share one Windows desktop, and so one active window.
ctest --test-dir "$build-window" --output-on-failure -L window "${again[@]}"
