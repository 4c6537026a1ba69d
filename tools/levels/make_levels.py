#!/usr/bin/env python3
"""Builds data/levels.json: ten hand-made teaching levels, then levels made by
`coverun-levels generate` on a rising difficulty curve with a rest level every seven (17, 24, ...).

    python3 tools/levels/make_levels.py [--tool build/coverun-levels] [--out data/levels.json] [--jobs 12]

Every slot after the tenth has a fixed seed and parameters, so the file is rebuilt the same
way each time; change a slot's seed to draw it afresh, then look at it in the editor. The
curve and its rests are described in docs/levels.md.
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

LEVELS = 120
REST_EVERY = 7
REST_PHASE = 3  # levels 17, 24, ...: seven after the lessons' own rest at 10


def v(x, z):
    return {"x": float(x), "y": 0.0, "z": float(z)}


def item(kind, x, z, turn=0.0, size=1.0):
    return {"type": kind, "position": v(x, z), "rotation": {"x": 0.0, "y": float(turn), "z": 0.0},
            "scale": {"x": float(size), "y": 1.0, "z": float(size)}}


def coin(x, z):
    return item(3, x, z)


def rock(x, z, turn=0.0, size=1.0):
    return item(50, x, z, turn, size)


def swimmer(x, z, share=1.0):
    return {"itemSave": item(1, x, z), "waitingPercentage": float(share)}


def linear(a, b, speed):
    return {"type": 0, "movementSpeed": float(speed), "linearMovementStartPosition": v(*a),
            "linearMovementFinishPosition": v(*b), "circlarMovementCenter": v(0, 0), "circlarMovementRadius": 1.0,
            "loopedMovement": True, "inverseDirection": False}


def circle(c, r, speed, inverse=False):
    return {"type": 1, "movementSpeed": float(speed), "linearMovementStartPosition": v(0, 0),
            "linearMovementFinishPosition": v(0, 0), "circlarMovementCenter": v(*c), "circlarMovementRadius": float(r),
            "loopedMovement": True, "inverseDirection": inverse}


def level(start, swimmers, obstacles=(), items=(), wait=10.0):
    return {"startPoint": v(*start), "charactersList": list(swimmers), "movingObstaclesList": list(obstacles),
            "itemsList": list(items), "maxWaitingDuration": float(wait)}


# One lesson each.
TEACHING = [
    # 1: draw from the boat to the swimmer.
    level((0, -5), [swimmer(0, 3)]),
    # 2: a second swimmer.
    level((0, -5), [swimmer(-2, 0.5), swimmer(1.5, 4.5)]),
    # 3: coins: a curve through them instead of the straight line.
    level((0, -5), [swimmer(1.2, 5)], items=[coin(-1.0, -2.2), coin(-1.3, 0.6), coin(-0.3, 3.2)]),
    # 4: a rock in the way; the coins show the way round.
    level((0, -5), [swimmer(0, 4.5)], items=[coin(-1.8, -0.4), coin(-1.2, 2.4), rock(0, 0.2, 20, 1.3)]),
    # 5: a timer that matters: straight there, no dawdling.
    level((0, -5), [swimmer(-0.5, 5.5, 0.62)], items=[coin(-0.2, -1.0), coin(-0.35, 2.2)], wait=6.0),
    # 6: a boat running straight across the way.
    level((0, -5), [swimmer(0, 4.5)], [linear((-2.0, 0.5), (3.8, 0.5), 8)], [coin(-0.8, -2.2), coin(0.8, 2.8)]),
    # 7: a boat circling in the middle.
    level((0, -5), [swimmer(0, 5)], [circle((0, 0.5), 2.0, 7.5)], [coin(-1.0, -3.2), coin(1.2, 4.3)]),
    # 8: looping round a wall of rocks.
    level((-2, -4), [swimmer(-2, 4)],
          items=[coin(2.2, -1.0), coin(2.2, 2.5), coin(0.2, 3.6), rock(-4.0, 1, 0, 1.2), rock(-2.9, 1, 0, 1.2),
                 rock(-1.8, 1, 0, 1.2), rock(-0.7, 1, 0, 1.2), rock(0.4, 1, 0, 1.2)]),
    # 9: a tight order: the far swimmer first.
    level((0, -4.5), [swimmer(-3, -1.5, 1.0), swimmer(2.2, 5, 0.36), swimmer(-2.3, 4.2, 0.875)],
          items=[coin(0, 4.9), coin(-2.8, 1.5)], wait=8.0),
    # 10: a rest with a bit of everything.
    level((1, -4.5), [swimmer(-2, 2), swimmer(2, 5.5)], items=[coin(-1.5, -1.5), coin(-0.6, 3.6), coin(1.0, 4.6), rock(0, 0.5)]),
]


def target(n, first_ten_max):
    """The difficulty wanted at level n (1-based, n > 10)."""
    base = 4.0 + 4.5 * (n - 11) / (LEVELS - 11)
    if n % REST_EVERY == REST_PHASE:
        rest = base - 1.8
        if n > LEVELS // 2:
            rest = max(rest, first_ten_max + 0.15)
        return round(max(1.2, rest), 2)
    return round(base, 2)


def params(n, rng):
    rest = n % REST_EVERY == REST_PHASE
    t = (n - 11) / (LEVELS - 11)
    swimmers = 2 + int(t * 3.2) + rng.randint(0, 1) - (1 if rest else 0)
    coins = 3 + int(t * 2.5) + rng.randint(0, 1)
    rocks = min(4, int(t * 3.5) + rng.randint(0, 1))
    boats = min(3, int(t * 3.2) + rng.randint(0, 1) - (1 if rest else 0))
    boats = max(0, boats)
    circles = sum(1 for _ in range(boats) if rng.random() < 0.45)
    return {"swimmers": max(1, min(6, swimmers)), "coins": coins, "rocks": rocks, "linear": boats - circles, "circles": circles}


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True)


def check_level(tool, lvl):
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump({"levelsList": [lvl], "items": ITEMS}, f)
        path = f.name
    try:
        r = run([tool, "check", path, "--level", "0", "--json"])
        return json.loads(r.stdout.strip().splitlines()[-1])
    finally:
        os.unlink(path)


def make_slot(tool, n, first_ten_max, cache):
    rng = random.Random(1000 + n)
    want = target(n, first_ten_max)
    p = params(n, rng)
    floor = first_ten_max + 0.1 if n > LEVELS // 2 else 0.0
    key = os.path.join(cache, "slot-%03d-%.2f-%.2f.json" % (n, want, floor)) if cache else None
    if key and os.path.exists(key):
        with open(key) as f:
            kept = json.load(f)
        return n, kept["level"], want, kept["params"], "cached"
    last = ""
    best = None  # (distance from the target, level, params) of layouts above the floor
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "slot.json")
        for attempt in range(12):
            tolerance = 0.45 + 0.15 * attempt
            cmd = [tool, "generate", "--out", out, "--seed", str(n * 101 + attempt), "--difficulty", str(want),
                   "--tolerance", str(tolerance), "--tries", "120"]
            for k, val in p.items():
                cmd += ["--" + k, str(val)]
            r = run(cmd)
            got = re.search(r"difficulty ([0-9.]+)", r.stdout) if r.returncode == 0 else None
            figure = float(got.group(1)) if got else None
            # The second half never drops below the hardest teaching level; a rest stays a rest
            # and a climbing level does not fall into one.
            if figure is not None and figure >= floor:
                with open(out) as f:
                    lvl = json.load(f)["levelsList"][0]
                if best is None or abs(figure - want) < best[0]:
                    best = (abs(figure - want), lvl, dict(p))
                fits = figure <= want + 0.35 if n % REST_EVERY == REST_PHASE else figure >= want - 0.35
                if fits:
                    break
            last = r.stderr.strip().splitlines()[-1] if r.returncode else "came to %s" % got.group(1)
            # Nudge the parameters towards the target: more to do when the layouts came out
            # too easy, less when too hard.
            m = re.search(r"came to ([0-9.]+)", last)
            easy = m is not None and float(m.group(1)) < want
            if m is None or easy:
                if p["linear"] + p["circles"] < 3 and attempt % 2 == 0:
                    p["linear" if rng.random() < 0.5 else "circles"] += 1
                elif p["swimmers"] < 6:
                    p["swimmers"] += 1
            else:
                if p["linear"] + p["circles"] > 0 and attempt % 2 == 0:
                    p["linear" if p["linear"] > 0 else "circles"] -= 1
                elif p["swimmers"] > 1:
                    p["swimmers"] -= 1
    if best is None:
        raise RuntimeError("level %d: no layout at difficulty %.2f with %s: %s" % (n, want, p, last))
    if key:
        with open(key, "w") as f:
            json.dump({"level": best[1], "params": best[2]}, f)
    return n, best[1], want, best[2], "made"


ITEMS = None


def main():
    global ITEMS
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tool", default="build/coverun-levels")
    ap.add_argument("--out", default="data/levels.json")
    ap.add_argument("--jobs", type=int, default=12)
    ap.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "coverun-levels-cache"),
                    help="keeps each slot made, so a second run redoes only what changed ('' for none)")
    args = ap.parse_args()
    with open("data/levels.json") as f:
        ITEMS = json.load(f)["items"]

    if args.cache:
        os.makedirs(args.cache, exist_ok=True)
    teaching = [check_level(args.tool, lvl) for lvl in TEACHING]
    for i, report in enumerate(teaching):
        if report["bestStars"] < 3 or report["findings"] or report["problems"]:
            sys.exit("teaching level %d fails: %s" % (i + 1, report))
    first_ten_max = max(r["difficulty"] for r in teaching)
    print("teaching levels: " + ", ".join("%.2f" % r["difficulty"] for r in teaching))

    slots = {}
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for n, lvl, want, p, attempt in pool.map(lambda n: make_slot(args.tool, n, first_ten_max, args.cache), range(11, LEVELS + 1)):
            slots[n] = lvl
            print("level %3d: wanted %.2f with %s (%s)" % (n, want, p, attempt), flush=True)
    levels = TEACHING + [slots[n] for n in range(11, LEVELS + 1)]
    with open(args.out, "w") as f:
        json.dump({"levelsList": levels, "items": ITEMS}, f, indent=2)
        f.write("\n")
    print("%d levels written to %s" % (len(levels), args.out))


if __name__ == "__main__":
    main()
