#!/usr/bin/env bash
# Draws the desktop and web page icons with the program itself: builds
# make_icons and saves the box at one pose of its spin (the open top towards
# you, so the culled inside shows as nothing) as
# data/icons/hicolor/NxN/apps/quennic.png, .../scalable/apps/quennic.svg and
# the page's web/icons/icon-192.png, icon-512.png and icon-maskable-512.png.
# Needs the packages the tests need.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build
cmake --build build -j4 --target make_icons
./build/tools/make_icons 15 data/icons web/icons
