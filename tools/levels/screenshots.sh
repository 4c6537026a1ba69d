#!/bin/sh
# Pictures of shipped levels from each part of the difficulty curve, as the player first sees
# them (the main menu over the level, every coin in), into docs/screenshots/levels/, and the
# curve of the whole file into docs/levels-curve.png.
# Usage: tools/levels/screenshots.sh [build-dir]   (default: build)
set -e
build=${1:-build}
out=docs/screenshots/levels
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# Lessons (1, 3, 6, 8, 9), the early climb (24 a rest, 30), the middle (59 a rest, 64), the end (100, 115 a rest, 120).
for n in 1 3 6 8 9 24 30 59 64 100 115 120; do
    index=$((n - 1))
    rm -rf "$data/p"
    "$build/coverun" --headless --seed 1 --seconds 4 --data-dir "$data/p" --level "$index" \
        --screenshot "$out/level-$(printf %03d "$n").png" --at 3.5 >/dev/null 2>&1
done
"$build/coverun-levels" curve --out docs/levels-curve.png
