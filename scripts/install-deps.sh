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
#
# It installs only what is missing, so it is safe to run again, and runs
# `apt-get update` once before it does. It uses sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building the program, the libraries it draws with, and zlib, with which
# the build reads the icons it makes into the program.
run_packages=(
    cmake g++ make pkg-config
    freeglut3-dev libgl-dev libgl1-mesa-dri libx11-dev zlib1g-dev
)
# Making the Debian package: its dependencies are worked out by dpkg-shlibdeps.
package_packages=(dpkg-dev file)
# The tests and benchmarks: headless contexts, GLU, the window tests' X
# server and window manager, the web page and its browsers (Chromium,
# Firefox, and WebKit with its WebDriver and xdotool to focus its window),
# and the package's checkers.
test_packages=(
    libegl-dev libegl-mesa0 libgles-dev libglu1-mesa-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb openbox xdotool libxtst-dev
    nodejs emscripten chromium firefox-esr webkit2gtk-driver
    lintian desktop-file-utils appstream man-db
)
# The docs' pictures: ImageMagick with the font of the animation's captions,
# and Graphviz for the design picture.
docs_packages=(imagemagick fonts-dejavu-core graphviz)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    package) wanted=("${run_packages[@]}" "${package_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    docs) wanted=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" "${docs_packages[@]}") ;;
    *)
        echo "usage: $0 run|package|test|docs" >&2
        exit 2
        ;;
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

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: every package for '$1' is installed"
else
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "install-deps: run as root, or install sudo" >&2; exit 1; }
        as_root=(sudo)
    fi
    echo "install-deps: installing ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

# The browser tests' drivers, at the versions tests/web/package-lock.json names.
if $with_browsers; then
    lock=tests/web/package-lock.json
    drivers=(playwright-core puppeteer-core)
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
