#!/usr/bin/env bash
# Makes the README's animation, docs/quennic.gif: the box spinning at start,
# then after "Reverse Culling", then after "Toggle Culling", with the setting
# written under each part, looping.
#
# The frames are the program's own: make_animation runs its callbacks on a
# headless context and keeps every frame, one step of the spin (2 degrees
# about X, 3 about Y) each. They are played at 20 a second, 40 and 60
# degrees a second: about a hundredth of the speed the program spins at on
# a desktop (some 2,000 frames a second, see docs/benchmarks.md) and a third
# of the page's (one step per browser frame, usually 60 a second), slow
# enough to follow which faces show.
#
# Needs the packages the tests need, and ImageMagick and its fonts
# (scripts/install-deps.sh docs).
set -euo pipefail
cd "$(dirname "$0")/.."

frames_per_part=80    # 4 seconds of each setting
delay=5               # hundredths of a second between frames: 20 a second
font=DejaVu-Sans

command -v convert >/dev/null || { echo "make-animation: convert not found; install imagemagick" >&2; exit 1; }
cmake -S . -B build
cmake --build build -j4 --target make_animation
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
./build/tools/make_animation "$frames_per_part" "$frames"

# Each part's frames with a caption below them: the setting, and what it shows.
parts=()
part() {
    local folder=$1 title=$2 shows=$3
    parts+=("(" "$frames/$folder"/*.png -background black -gravity south -splice 0x48
        -fill white -font "$font-Bold" -pointsize 15 -annotate +0+25 "$title"
        -fill '#c8c8c8' -font "$font" -pointsize 13 -annotate +0+7 "$shows" ")")
}
part 1-start 'At start' 'culling on: the outside only'
part 2-reversed '"Reverse Culling"' 'clockwise in front: the inside only'
part 3-culling-off '"Toggle Culling"' 'culling off: both sides'
convert -delay "$delay" -loop 0 "${parts[@]}" -layers Optimize docs/quennic.gif
ls -l docs/quennic.gif
