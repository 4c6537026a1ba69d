#!/usr/bin/env python3
"""Takes the level editor's screenshots in docs/screenshots/ in a real window (Xvfb, xdotool):
the player's view over a level, the checker's markers and best route, the help, and a box
selection on the grid.

The markers need a checker that answers `coverun-levels check --json`; until the built one
does, the run puts a copy of coverun beside a stand-in that gives a contract answer naming two
items (the editor looks for coverun-levels beside the running program).

Usage: docs/screenshots/take-editor-screenshots.py [--game build/coverun]
"""

import argparse
import importlib.util
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("editor_mouse_play", os.path.join(HERE, "..", "..", "scripts", "editor-mouse-play.py"))
emp = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(emp)

ANSWER = {
    "index": 0, "winnable": True, "bestStars": 2, "plansTried": 9, "problems": [],
    "findings": [
        {"rule": "item_under_control", "message": "the coin lies under the coin balance", "items": [{"kind": "coin", "index": 0}]},
        {"rule": "route_through_rock", "message": "the swimmer is reached only through a rock", "items": [{"kind": "swimmer", "index": 1}]},
    ],
    "difficulty": 3.4, "difficultyParts": {"route": 1.6, "timing": 1.8},
    "bestRoute": [[0, -6], [-0.6, -3], [-1.5, -2], [-1.2, 1], [-1.5, 3.5], [0, 7]], "bestRouteWon": True,
}


def level_file(work):
    """Five swimmers, two rocks, two boats and a coin tucked under the HUD."""
    def item(kind, x, z):
        return {"type": kind, "position": {"x": x, "y": 0.0, "z": z}, "rotation": {"x": 0.0, "y": 0.0, "z": 0.0},
                "scale": {"x": 1.0, "y": 1.0, "z": 1.0}}

    def boat(a, b):
        return {"type": 0, "movementSpeed": 15.0, "linearMovementStartPosition": {"x": a[0], "y": 0.0, "z": a[1]},
                "linearMovementFinishPosition": {"x": b[0], "y": 0.0, "z": b[1]},
                "circlarMovementCenter": {"x": 0.0, "y": 0.0, "z": 0.0}, "circlarMovementRadius": 1.0,
                "loopedMovement": True, "inverseDirection": False}

    swimmers = [(-1.5, -2), (1.5, -2), (-1.5, 3.5), (1.5, 3.5), (0, 7)]
    level = {"startPoint": {"x": 0.0, "y": 0.0, "z": -6.0},
             "charactersList": [{"itemSave": item(1, x, z), "waitingPercentage": 1.0} for x, z in swimmers],
             "movingObstaclesList": [boat((-4.5, -4), (-1.5, -4)), boat((1.5, 5.5), (4.5, 5.5))],
             "itemsList": [item(3, 3.5, 8.6), item(50, -2.5, 1), item(50, 2.5, 1)],
             "maxWaitingDuration": 5.0}
    with open(os.path.join(HERE, "..", "..", "data", "levels.json")) as f:
        items = json.load(f)["items"]  # the game's template table
    path = os.path.join(work, "levels.json")
    with open(path, "w") as f:
        json.dump({"levelsList": [level], "items": items}, f, indent=1)
    return path


def shoot(game, display, levels, work, name, keys, drags=(), at=2.5):
    out = os.path.join(HERE, name)
    editor = emp.Editor(game, display, levels, os.path.join(work, name + ".jsonl"), os.path.join(work, "editor.log"),
                        extra=["--screenshot", out, "--at", str(at), "--seconds", str(at + 1.5)])
    for k in keys:
        editor.key(k)
    for a, b in drags:
        editor.drag_sea(a, b)
    editor.proc.wait(30)
    print("wrote " + out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default=os.path.join(HERE, "..", "..", "build", "coverun"))
    args = parser.parse_args()
    game = os.path.abspath(args.game)
    work = tempfile.mkdtemp(prefix="coverun-editor-shots-")
    levels = level_file(work)
    # A copy of the game beside a stand-in checker, for the markers.
    shutil.copy(game, os.path.join(work, "coverun"))
    with open(os.path.join(work, "coverun-levels"), "w") as f:
        f.write("#!/bin/sh\ncat <<'ANSWER'\n%s\nANSWER\nexit 1\n" % json.dumps(ANSWER))
    os.chmod(os.path.join(work, "coverun-levels"), 0o755)
    xvfb, display = emp.start_xvfb()
    try:
        shoot(game, display, levels, work, "editor-player-view.png", ["v"])
        shoot(os.path.join(work, "coverun"), display, levels, work, "editor-markers.png", ["b"], at=3.0)
        shoot(game, display, levels, work, "editor-help.png", ["F1"])
        shoot(game, display, levels, work, "editor-grid-selection.png", ["g"], drags=[([-2.6, -3.3], [2.6, 4.4])], at=3.0)
    finally:
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
