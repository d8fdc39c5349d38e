#!/usr/bin/env bash
# install-deps.sh - installs what Quennic needs from Debian 12's own packages.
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
#
# It installs only what is missing, so it is safe to run again, and runs
# `apt-get update` once before it does. It uses sudo when not run as root.
# Before it changes anything for `cross` it says what: the architecture it
# adds, and the packages of this machine's own architecture that apt upgrades
# to the versions the foreign ones need (asking first on a terminal).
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
# server and window managers (openbox, and mutter, which composites), the
# web page and its browsers (Chromium,
# Firefox, and WebKit with its WebDriver and xdotool to focus its window),
# and the package's checkers.
test_packages=(
    libegl-dev libegl-mesa0 libgles-dev libglu1-mesa-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb openbox mutter xdotool libxtst-dev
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

usage() {
    echo "usage: $0 run|package|test|docs|cross arm64|armhf" >&2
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
            *) usage ;;
        esac
        [ "$target" != "$native" ] || { echo "install-deps: this machine is $native already; use 'test'" >&2; exit 2; }
        wanted=("${run_packages[@]}" "${package_packages[@]}" "${cross_packages[@]}" "crossbuild-essential-$target")
        wanted+=("${target_packages[@]/%/:$target}")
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

if [ -n "$target" ] && ! dpkg --print-foreign-architectures | grep -x "$target" >/dev/null; then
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
    if [ -n "$target" ]; then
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
