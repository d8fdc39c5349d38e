#!/usr/bin/env bash
# install-deps.sh - installs what Quennic needs from Debian's own packages, on
# Debian 13 (trixie) or Debian 12 (bookworm).
#
#   scripts/install-deps.sh run      what building and running the program needs
#   scripts/install-deps.sh package  that, and what `cpack -G DEB` needs
#   scripts/install-deps.sh test     all that, and what every test and
#                                    benchmark needs: the web page, the three
#                                    browsers and their drivers, and the
#                                    checkers of the Debian package
#   scripts/install-deps.sh docs     all that, and what the tools that make
#                                    the README's animation and the design
#                                    picture need
#   scripts/install-deps.sh cross ARCH
#                                    what `package` needs, and what building,
#                                    packaging and testing for ARCH (arm64 or
#                                    armhf) needs: the architecture added to
#                                    dpkg, the cross compiler, qemu and the
#                                    ARCH libraries
#   scripts/install-deps.sh cross windows
#                                    what `run` needs, and what building,
#                                    packaging and testing for 64-bit Windows
#                                    needs: mingw-w64, Wine, NSIS, zip and
#                                    icotool, and freeglut and GoogleTest
#                                    built for Windows from Debian's sources
#                                    into /usr/local/x86_64-w64-mingw32
#
# It installs only what is missing, so it is safe to run again, and runs
# `apt-get update` once before it does. It uses sudo when not run as root.
# Before it changes anything for `cross` it says what: the architecture it
# adds, and the packages of this machine's own architecture that apt upgrades
# to the versions the foreign ones need (asking first on a terminal); for
# Windows, the entry for Debian's source packages it adds to apt.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building the program, the libraries it draws with, XInput 2 (the menu's
# pointer grab), and zlib, with which the build reads the icons it makes
# into the program.
run_packages=(
    cmake g++ make pkg-config
    freeglut3-dev libgl-dev libgl1-mesa-dri libx11-dev libxi-dev zlib1g-dev
)
# Making the Debian package: its dependencies are worked out by dpkg-shlibdeps.
package_packages=(dpkg-dev file)
# The tests and benchmarks: headless contexts, GLU, the window tests' X
# server and window managers (openbox, and mutter, which composites, and
# which also runs as a Wayland compositor with Xwayland, on a session bus
# the tests start and talk to through GLib), the web page and its browsers
# (Chromium, Firefox, and WebKit with its WebDriver and xdotool to focus its
# window), and the package's checkers.
test_packages=(
    libegl-dev libegl-mesa0 libgles-dev libglu1-mesa-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb openbox mutter xdotool libxtst-dev xwayland dbus-daemon libglib2.0-dev
    nodejs emscripten chromium firefox-esr webkit2gtk-driver
    lintian desktop-file-utils appstream man-db
)
# The docs' pictures: ImageMagick with the font of the animation's captions,
# and Graphviz for the design picture.
docs_packages=(imagemagick fonts-dejavu-core graphviz)
# Building for another architecture: its cross compiler, qemu to run what is
# built, and the libraries of run_packages and test_packages for that
# architecture (Mesa's drivers among them, for the tests' contexts).
cross_packages=(qemu-user-static binfmt-support)
target_packages=(
    pkgconf freeglut3-dev libgl-dev libgl1-mesa-dri libx11-dev libxi-dev zlib1g-dev
    libegl-dev libegl-mesa0 libgles-dev libglu1-mesa-dev
    libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
)
# Building for Windows: the compilers, Wine to run what is built, NSIS and
# zip for the installer and the zip, icotool for the icon, and the sources
# of the libraries built for Windows: freeglut's comes from Debian's source
# package, GoogleTest's with the googletest package.
windows_packages=(
    g++-mingw-w64-x86-64-posix wine64 nsis zip icoutils googletest
)
windows_triplet=x86_64-w64-mingw32
windows_prefix=${QUENNIC_WINDOWS_PREFIX:-/usr/local/$windows_triplet}

usage() {
    echo "usage: $0 run|package|test|docs|cross arm64|armhf|windows" >&2
    exit 2
}
native=$(dpkg --print-architecture)
target=
case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    package) wanted=("${run_packages[@]}" "${package_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    docs) wanted=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" "${docs_packages[@]}") ;;
    cross)
        case "${2:-}" in
            arm64 | armhf) target=$2 ;;
            windows) target=windows ;;
            *) usage ;;
        esac
        [ "$target" != "$native" ] || { echo "install-deps: this machine is $native already; use 'test'" >&2; exit 2; }
        if [ "$target" = windows ]; then
            wanted=("${run_packages[@]}" "${package_packages[@]}" "${windows_packages[@]}")
        else
            wanted=("${run_packages[@]}" "${package_packages[@]}" "${cross_packages[@]}" "crossbuild-essential-$target")
            wanted+=("${target_packages[@]/%/:$target}")
        fi
        ;;
    *) usage ;;
esac
# npm comes with some builds of node; Debian ships it as a package of its own.
if [ "$1" = test ] || [ "$1" = docs ]; then
    with_browsers=true
else
    with_browsers=false
fi
if $with_browsers && ! command -v npm >/dev/null; then
    wanted+=(npm)
fi

# Whether PACKAGE (or PACKAGE:ARCH) is installed for that architecture, or
# for this machine's. dpkg lists a package once for each architecture it is
# installed for, and an architecture-independent one as "all".
installed() {
    local name=${1%%:*} arch=$native
    [ "$name" = "$1" ] || arch=${1#*:}
    # grep reads every line (no -q), so that dpkg-query never writes to a
    # closed pipe and fails the pipeline.
    dpkg-query -W -f='${Status} ${Architecture}\n' "$name" 2>/dev/null |
        grep -x "install ok installed \($arch\|all\)" >/dev/null
}

as_root=()
need_root() {
    if [ "$(id -u)" -ne 0 ] && [ ${#as_root[@]} -eq 0 ]; then
        command -v sudo >/dev/null || { echo "install-deps: run as root, or install sudo" >&2; exit 1; }
        as_root=(sudo)
    fi
}

if [ -n "$target" ] && [ "$target" != windows ] && ! dpkg --print-foreign-architectures | grep -x "$target" >/dev/null; then
    need_root
    echo "install-deps: adding the $target architecture to dpkg (dpkg --add-architecture $target),"
    echo "install-deps: so that apt installs $target libraries beside this machine's"
    "${as_root[@]}" dpkg --add-architecture "$target"
fi

missing=()
for package in "${wanted[@]}"; do
    installed "$package" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: every package for '$*' is installed"
else
    need_root
    echo "install-deps: installing ${missing[*]}"
    "${as_root[@]}" apt-get update
    if [ -n "$target" ] && [ "$target" != windows ]; then
        # The foreign libraries need this machine's own libraries (libc6,
        # zlib1g...) at the very same versions, so apt may upgrade them.
        upgrades=$(apt-get -s install "${missing[@]}" | sed -n "s/^Inst \([^ :]*\)\(:$native\)\? \[.*/\1/p" | sort -u)
        if [ -n "$upgrades" ]; then
            echo "install-deps: this upgrades $(wc -l <<<"$upgrades") $native packages to the versions the $target ones need:"
            echo "$upgrades" | paste -sd' ' | fold -s -w 76 | sed 's/ *$//; s/^/    /'
            if [ -t 0 ] && [ -z "${CI:-}" ]; then
                read -r -p "install-deps: go on? [y/N] " answer
                [[ "$answer" = [yY]* ]] || { echo "install-deps: nothing installed"; exit 1; }
            fi
        fi
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

# freeglut and GoogleTest for Windows, built as static libraries with the
# project's own toolchain file into windows_prefix, where that file looks.
# freeglut's source comes from Debian's source package; where apt knows no
# source packages, it is told where Debian's are, for the release that
# ships freeglut3-dev.
build_for_windows() {
    local name=$1 source=$2 work
    shift 2
    work=$(mktemp -d)
    echo "install-deps: building $name for Windows into $windows_prefix"
    cmake -S "$source" -B "$work/build" --toolchain "$PWD/cmake/toolchains/$windows_triplet.cmake" \
        -DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$windows_prefix" "$@" >"$work/log" 2>&1 &&
        cmake --build "$work/build" -j4 >>"$work/log" 2>&1 ||
        { cat "$work/log" >&2; echo "install-deps: building $name for Windows failed" >&2; exit 1; }
    need_root
    "${as_root[@]}" cmake --install "$work/build" >/dev/null
    rm -rf "$work"
}
if [ "$target" = windows ] && [ ! -f "$windows_prefix/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake" ]; then
    if ! apt-cache showsrc freeglut 2>/dev/null | grep -x 'Package: freeglut' >/dev/null; then
        entry=/etc/apt/sources.list.d/quennic-debian-sources.sources
        # The archive and release apt takes freeglut3-dev from, as its
        # version table names them: "500 URI RELEASE/main ARCH Packages".
        read -r uri release < <(apt-cache policy freeglut3-dev |
            awk '/ Packages$/ && $2 ~ /:\/\// { sub(/\/.*/, "", $3); print $2, $3; exit }') || true
        [ -n "${release:-}" ] || { echo "install-deps: apt knows no Debian archive that has freeglut3-dev" >&2; exit 1; }
        need_root
        echo "install-deps: adding Debian's source packages for $release from $uri to apt ($entry),"
        echo "install-deps: so that apt-get source can fetch freeglut's source to build it for Windows"
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$uri" "$release" | "${as_root[@]}" tee "$entry" >/dev/null
        "${as_root[@]}" apt-get update
    fi
    sources=$(mktemp -d)
    (cd "$sources" && apt-get source -qq freeglut >/dev/null 2>&1) ||
        { echo "install-deps: apt-get source freeglut failed" >&2; exit 1; }
    # The library alone: none of the source's example programs.
    build_for_windows freeglut "$(echo "$sources"/freeglut-*/)" -DFREEGLUT_BUILD_DEMOS=OFF \
        -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_SHARED_LIBS=OFF
    rm -rf "$sources"
fi
if [ "$target" = windows ] && [ ! -f "$windows_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
    build_for_windows GoogleTest /usr/src/googletest
fi
if [ "$target" = windows ]; then
    echo "install-deps: freeglut and GoogleTest for Windows are in $windows_prefix"
fi

# The browser tests' drivers, and the accessibility checker they run in the
# page, at the versions tests/web/package-lock.json names.
if $with_browsers; then
    lock=tests/web/package-lock.json
    drivers=(playwright-core puppeteer-core axe-core)
    stale=()
    for driver in "${drivers[@]}"; do
        wanted_version=$(node -p "require('./$lock').packages['node_modules/$driver'].version")
        installed_version=$(node -p "require('./tests/web/node_modules/$driver/package.json').version" 2>/dev/null || true)
        [ "$wanted_version" = "$installed_version" ] || stale+=("$driver@$wanted_version")
    done
    if [ ${#stale[@]} -eq 0 ]; then
        echo "install-deps: ${drivers[*]} are installed in tests/web"
    else
        echo "install-deps: installing ${stale[*]} in tests/web"
        npm ci --prefix tests/web --no-audit --no-fund
    fi
fi
