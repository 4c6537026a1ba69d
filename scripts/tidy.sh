#!/usr/bin/env bash
# clang-tidy over our own sources (src/, tools/) with the checked-in .clang-tidy; fails on any
# finding. It reads the compile commands of the clang build that already exists
# (scripts/sanitize-build.sh), and runs one clang-tidy per core:
#
#   bash scripts/tidy.sh                       # everything
#   bash scripts/tidy.sh src/Platform/Prefs    # the files under one directory
#
# Without that build it configures one (compile commands only, nothing is built).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-sanitize}
root=$(pwd)
if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
  CXX=${TIDY_CXX:-clang++} cmake -S . -B "$BUILD_DIR" -G Ninja -DCOVERUN_BUILD_TESTS=OFF \
    -DCOVERUN_BUILD_BENCH=OFF -DCOVERUN_UNITY_BUILD=OFF -DCOVERUN_PCH=OFF >/dev/null
fi
# Our files only, and without the build's precompiled headers: clang-tidy walks every declaration
# of a file's translation unit, and a precompiled header brings in every heavy header of its
# target, not only those the file includes (a game file took 3.6 s with it, 2.0 s without).
mkdir -p "$BUILD_DIR/tidy"
python3 - "$BUILD_DIR/compile_commands.json" "$BUILD_DIR/tidy/compile_commands.json" "$root" "${1:-}" <<'PY'
import json, os, shlex, sys
source, target, root, only = sys.argv[1:5]
ours = (os.path.join(root, "src") + "/", os.path.join(root, "tools") + "/")
only = os.path.normpath(os.path.join(root, only)) if only else root
kept = []
for entry in json.load(open(source)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if not path.startswith(ours) or not (path + "/").startswith(only.rstrip("/") + "/"):
        continue
    args = entry.get("arguments") or shlex.split(entry["command"])
    cleaned, i = [], 0
    while i < len(args):
        if args[i] == "-Xclang" and i + 3 < len(args) and args[i + 1] in ("-include-pch", "-include"):
            i += 4
            continue
        if args[i] == "-Winvalid-pch":
            i += 1
            continue
        cleaned.append(args[i])
        i += 1
    kept.append({"directory": entry["directory"], "file": path, "arguments": cleaned})
json.dump(kept, open(target, "w"), indent=1)
print(f"clang-tidy: {len(kept)} file(s)")
PY
start=$(date +%s)
log="$BUILD_DIR/tidy/tidy.log"
status=0
run-clang-tidy -p "$BUILD_DIR/tidy" -j "$(nproc)" -quiet >"$log" 2>&1 || status=$?
sed -i 's/\x1b\[[0-9;]*m//g' "$log"  # it colours its output even into a file
findings=$(grep -cE '^/.*: (warning|error): ' "$log" || true)
echo "clang-tidy: $findings finding(s) in $(( $(date +%s) - start )) s (log: $log)"
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  grep -E -A3 '^/.*: (warning|error): ' "$log" | head -200
  exit 1
fi
