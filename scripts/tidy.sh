#!/usr/bin/env bash
# clang-tidy over our own sources (src/, tools/) with the checked-in .clang-tidy; fails on any
# finding. Only the compile commands are needed, nothing is built:
#
#   bash scripts/tidy.sh                 # everything, in parallel
#   bash scripts/tidy.sh src/Platform/Prefs   # files whose path matches a pattern
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-tidy}
root=$(pwd)
# clang's own compile commands, so clang-tidy sees the flags it understands.
CXX=${TIDY_CXX:-clang++} cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCOVERUN_BUILD_TESTS=OFF -DCOVERUN_BUILD_BENCH=OFF >/dev/null
filter="^${root}/${1:-(src|tools)/}"
start=$(date +%s)
log="$BUILD_DIR/tidy.log"
status=0
run-clang-tidy -p "$BUILD_DIR" -j "$(nproc)" -quiet "$filter" >"$log" 2>&1 || status=$?
sed -i 's/\x1b\[[0-9;]*m//g' "$log"  # it colours its output even into a file
findings=$(grep -cE '^/.*: (warning|error): ' "$log" || true)
echo "clang-tidy: $findings finding(s) in $(( $(date +%s) - start )) s (log: $log)"
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  grep -E -A3 '^/.*: (warning|error): ' "$log" | head -200
  exit 1
fi
