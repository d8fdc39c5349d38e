#!/usr/bin/env bash
# Takes the pictures of the web page in docs/web.md: builds it into build-web/web,
# opens it in Chromium in a window on a private Xvfb and saves docs/web.png
# and docs/web-menu.png. Needs emscripten, chromium, xvfb and
# `npm ci --prefix tests/web`.
set -euo pipefail
cd "$(dirname "$0")/.."
emcmake cmake -S . -B build-web
cmake --build build-web -j4

exec 3< <(Xvfb -displayfd 1 -screen 0 800x800x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb"' EXIT
read -r display <&3
DISPLAY=":$display" QUENNIC_CHROMIUM="$(command -v chromium)" \
    node tools/take_web_pictures.mjs build-web/web docs
