#!/usr/bin/env bash
# install-deps.sh - installs what Quennic needs from Debian 12's own packages.
#
#   scripts/install-deps.sh run      what building and running the program needs
#   scripts/install-deps.sh package  that, and what `cpack -G DEB` needs
#   scripts/install-deps.sh test     all that, and what every test and
#                                    benchmark needs: the web page, the browser
#                                    tests and their driver, and the checkers
#                                    of the Debian package
#
# It installs only what is missing, so it is safe to run again, and runs
# `apt-get update` once before it does. It uses sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building the program, and the libraries it draws with.
run_packages=(
    cmake g++ make pkg-config
    freeglut3-dev libgl-dev libgl1-mesa-dri
)
# Making the Debian package: its dependencies are worked out by dpkg-shlibdeps.
package_packages=(dpkg-dev file)
# The tests and benchmarks: headless contexts, GLU, the window tests' X
# server, the web page and its browser, and the package's checkers.
test_packages=(
    libegl-dev libegl-mesa0 libgles-dev libglu1-mesa-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb libx11-dev libxtst-dev zlib1g-dev
    nodejs emscripten chromium
    lintian desktop-file-utils appstream man-db
)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    package) wanted=("${run_packages[@]}" "${package_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 run|package|test" >&2
        exit 2
        ;;
esac
# npm comes with some builds of node; Debian ships it as a package of its own.
if [ "$1" = test ] && ! command -v npm >/dev/null; then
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

# The browser tests' driver, at the version tests/web/package-lock.json names.
if [ "$1" = test ]; then
    lock=tests/web/package-lock.json
    installed=tests/web/node_modules/playwright-core/package.json
    wanted_version=$(node -p "require('./$lock').packages['node_modules/playwright-core'].version")
    installed_version=$(node -p "require('./$installed').version" 2>/dev/null || true)
    if [ "$wanted_version" = "$installed_version" ]; then
        echo "install-deps: playwright-core $wanted_version is installed in tests/web"
    else
        echo "install-deps: installing playwright-core $wanted_version in tests/web"
        npm ci --prefix tests/web --no-audit --no-fund
    fi
fi
