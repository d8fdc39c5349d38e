#!/usr/bin/env bash
# Draws the picture that opens docs/design.md, docs/design.svg, from its
# source docs/design.dot. Needs Graphviz (scripts/install-deps.sh docs).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v dot >/dev/null || { echo "make-design-picture: dot not found; install graphviz" >&2; exit 1; }
dot -Tsvg docs/design.dot -o docs/design.svg
