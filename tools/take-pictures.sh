#!/usr/bin/env bash
# Takes the package's screenshots from the real program: builds it, runs it on a
# private Xvfb, brings it to each setting through its menu and saves
# docs/start.png, docs/reversed.png and docs/culling-off.png.
# Needs the packages the tests need (see .ci/run) and zlib1g-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build
cmake --build build -j4 --target take_pictures
./build/tools/take_pictures docs
