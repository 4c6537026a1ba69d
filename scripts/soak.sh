#!/usr/bin/env bash
# Soak: a headless run of LEVELS level results (default 2000) at full speed, the autopilot
# playing, against a devserver that faults at random (slow, 500, 429, drop) and a signed-in hub.
# The journal gets a "memory" line every 100 levels; the check fails (exit 1) when resident memory
# grows more than 5 MB after level 100, or any handle count grows, or the run does not finish.
#
#   scripts/soak.sh [LEVELS]        BUILD_DIR (default build), SOAK_SEED, SOAK_DIR (keep files)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
LEVELS=${1:-2000}
SEED=${SOAK_SEED:-$((RANDOM * 32768 + RANDOM))}
if [[ -n "${SOAK_DIR:-}" ]]; then WORK=$SOAK_DIR; mkdir -p "$WORK"; KEEP=1; else WORK=$(mktemp -d /tmp/coverun-soak-XXXXXX); KEEP=0; fi
echo "soak: $LEVELS levels, devserver --fault random=$SEED, files in $WORK"

"$BUILD_DIR/coverun-devserver" --port 0 --state "$WORK/devserver" --key-bits 2048 --quiet --fault "random=$SEED" &
SERVER=$!
cleanup() {
  kill "$SERVER" 2>/dev/null || true
  wait "$SERVER" 2>/dev/null || true
  if [[ $KEEP == 0 && ${PASSED:-0} == 1 ]]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT
for _ in $(seq 300); do [[ -s "$WORK/devserver/settings_overlay.json" ]] && break; sleep 0.1; done
[[ -s "$WORK/devserver/settings_overlay.json" ]] || { echo "soak: the devserver did not start" >&2; exit 1; }

"$BUILD_DIR/hublo" --data-dir "$WORK/data" signin --user soak-player --ref SOAK1 >/dev/null
echo '[{"bundle":"com.ferrox.coverun","name":"CoveRun"},{"bundle":"com.ferrox.tidepool","name":"Tidepool"}]' |
  "$BUILD_DIR/hublo" --data-dir "$WORK/data" games import - >/dev/null

START=$(date +%s.%N)
"$BUILD_DIR/coverun-crashtest" play --data-dir "$WORK/data" --results "$LEVELS" --seed "$SEED" \
  --settings "$WORK/devserver/settings_overlay.json" --journal "$WORK/journal.jsonl" >"$WORK/play.log" 2>&1 || {
  echo "soak: the play failed (exit $?); see $WORK/play.log" >&2
  KEEP=1
}
END=$(date +%s.%N)
printf 'soak: %s levels in %.1f s\n' "$LEVELS" "$(echo "$END - $START" | bc)"
"$BUILD_DIR/coverun-crashtest" soak-check "$WORK/journal.jsonl" --levels "$LEVELS" --max-growth-mb 5
PASSED=1
