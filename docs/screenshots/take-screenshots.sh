#!/bin/sh
# Plays a new player's first minutes headless and writes a picture of every page here:
#   flow.jsonl      menu, tap to play, draw and win, continue (double-tapped), a loss, retry,
#                   sound and vibration off, the store refusing a boat it cannot pay for
#   restart.jsonl   the next run: the toggles are remembered
#   buy-boat.jsonl  with 1000 coins in the save: a boat bought in the store sails the level
#   loss-reasons.jsonl  a fresh player: the boat hits a rock (the sinking, the rock marked, the
#                   loss page saying why), retries (the page gone before the ad break), then lets
#                   the swimmers' time run out (red timer bars, the swimmer marked, the reason)
# Usage: take-screenshots.sh [path/to/coverun]  (default: build/coverun)
set -e
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath -m "${1:-build/coverun}")  # before the cd below
data=$(mktemp -d)
overlay=$(mktemp)
trap 'rm -rf "$data" "$overlay"' EXIT
# The flows show interstitials, so they run with the shipped example configuration (a game with
# no configuration shows none).
printf '{"remote_config_url": "%s"}\n' "$(realpath "$here/../../data/remote_config.json")" > "$overlay"
cd "$here"
# The flows draw their routes for the first levels of this fixture, whatever the shipped ones are.
levels=$(realpath "$here/../../tests/fixtures/levels/scripted-play.json")
"$game" --headless --seed 1 --seconds 60 --data-dir "$data" --settings "$overlay" --levels "$levels" --script flow.jsonl --journal "$data/flow.jsonl"
"$game" --headless --seed 1 --seconds 10 --data-dir "$data" --settings "$overlay" --levels "$levels" --script restart.jsonl --journal "$data/restart.jsonl"
python3 - "$data/save.json" <<'PY'
import json, sys
save = json.load(open(sys.argv[1]))
save["objects"]["currency:0"]["value"] = 1000
json.dump(save, open(sys.argv[1], "w"), indent=2)
PY
"$game" --headless --seed 1 --seconds 10 --data-dir "$data" --settings "$overlay" --levels "$levels" --script buy-boat.jsonl --journal "$data/buy-boat.jsonl"
rm -rf "$data"/*
"$game" --headless --seed 1 --seconds 40 --data-dir "$data" --settings "$overlay" --levels "$levels" --script loss-reasons.jsonl --journal "$data/loss-reasons.jsonl"
# The on-fire alert of both types and the ad break, drawn over the game by the tests' harness
# (real hub store, icons from a loopback devserver): onfire-alert-games.png,
# onfire-alert-tasks.png, ads-break.png. Skipped when the test binary is not built.
tests=$(dirname "$game")/tests/coverun_tests
case "$tests" in /*) ;; *) tests="$OLDPWD/$tests" ;; esac
if [ -x "$tests" ]; then
    COVERUN_ONFIRE_SCREENSHOTS="$here" "$tests" --gtest_filter='OnFireAlertTest.BothAlertTypesAndTheAdBreakAreDrawnOverTheGame'
fi
