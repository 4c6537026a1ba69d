#!/usr/bin/env python3
"""Sound figures of the window build: records what the game sends to its audio output through
SDL's disk audio driver while a script plays the menu and a level, then reports the share of
100 ms windows that are not silent and the peak level.

    python3 scripts/sound-figures.py [--game build/coverun] [--seconds 30] [--out docs/sound-figures.md]
    python3 scripts/sound-figures.py --analyse FILE.raw     # figures of a capture made earlier

The capture is 16-bit signed little-endian stereo at 44100 Hz (the format the game opens). A
window counts as silent when its RMS level is below -60 dBFS; a sample at full scale counts as
clipped. Needs xvfb-run when there is no display.
"""
import argparse
import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

RATE = 44100
CHANNELS = 2
SILENT_DBFS = -60.0


def figures(raw: bytes) -> dict:
    samples = array.array("h")
    samples.frombytes(raw[: len(raw) - len(raw) % 2])
    if sys.byteorder != "little":
        samples.byteswap()
    window = RATE // 10 * CHANNELS
    windows = loud = 0
    levels = []
    for at in range(0, len(samples) - window + 1, window):
        chunk = samples[at : at + window]
        rms = math.sqrt(sum(v * v for v in chunk) / window) / 32768.0
        db = 20 * math.log10(rms) if rms > 0 else -200.0
        levels.append(db)
        windows += 1
        loud += db > SILENT_DBFS
    peak = max((abs(v) for v in samples), default=0)
    clipped = sum(1 for v in samples if v >= 32767 or v <= -32768)
    first = next((i for i, db in enumerate(levels) if db > SILENT_DBFS), None)
    last_silent = max((i for i, db in enumerate(levels) if db <= SILENT_DBFS), default=None)
    levels.sort()
    return {
        "seconds": round(len(samples) / CHANNELS / RATE, 2),
        "windows": windows,
        "not_silent_share": round(loud / windows, 4) if windows else 0.0,
        "first_sound_at_seconds": round(first / 10, 1) if first is not None else None,
        "last_silent_window_at_seconds": round(last_silent / 10, 1) if last_silent is not None else None,
        "quietest_window_dbfs": round(levels[0], 1) if levels else None,
        "median_window_dbfs": round(levels[len(levels) // 2], 1) if levels else None,
        "peak_dbfs": round(20 * math.log10(peak / 32768.0), 2) if peak else None,
        "peak_share_of_full_scale": round(peak / 32767.0, 4),
        "clipped_samples": clipped,
    }


def play_script(seconds: float) -> list:
    # The menu for ten seconds, then level 1 drawn, sailed and won, continue, the next menu.
    route = [[0, -6], [-0.4, -3.5], [-1.1, -1], [-1.5, 1], [0, 2.8], [1.5, 4.5]]
    return [
        {"t": 10.0, "click": "TapToPlayButton"},
        {"t": 10.6, "drag": route, "duration": 1.6, "space": "world"},
        {"t": 19.0, "click": "BlackFade"},
        {"t": seconds, "quit": True},
    ]


def capture(game: str, seconds: float, raw_path: str) -> None:
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "play.jsonl")
        with open(script, "w") as f:
            for line in play_script(seconds):
                f.write(json.dumps(line) + "\n")
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw_path)
        cmd = [game, "--script", script, "--data-dir", os.path.join(tmp, "data"), "--seed", "1"]
        if not os.environ.get("DISPLAY"):
            if not shutil.which("xvfb-run"):
                sys.exit("no display and no xvfb-run")
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + cmd
        print("capturing %.0f s of sound ..." % seconds, file=sys.stderr)
        subprocess.run(cmd, env=env, check=True, timeout=seconds + 60, stdout=subprocess.DEVNULL)


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", default="build/coverun")
    ap.add_argument("--seconds", type=float, default=30.0)
    ap.add_argument("--analyse", help="a raw capture to read instead of making one")
    ap.add_argument("--out", help="also write the figures as a Markdown table to this file")
    args = ap.parse_args()
    if args.analyse:
        raw_path = args.analyse
    else:
        raw_path = os.path.join(tempfile.gettempdir(), "coverun-sound-%d.raw" % os.getpid())
        capture(args.game, args.seconds, raw_path)
    with open(raw_path, "rb") as f:
        result = figures(f.read())
    if not args.analyse:
        os.remove(raw_path)
    print(json.dumps(result, indent=2))
    if args.out:
        with open(args.out, "w") as f:
            f.write("# Sound figures\n\n")
            f.write("A %.0f-second capture of the window build through SDL's disk audio driver " % result["seconds"])
            f.write("(`python3 scripts/sound-figures.py --out %s`): the main menu for ten seconds, " % args.out)
            f.write("then level 1 drawn, sailed and won, and the next menu. Windows of 100 ms; ")
            f.write("a window is silent below %.0f dBFS RMS.\n\n" % SILENT_DBFS)
            f.write("| Figure | Value |\n|---|---|\n")
            for key, value in result.items():
                f.write("| %s | %s |\n" % (key.replace("_", " "), value))
            first, last = result["first_sound_at_seconds"], result["last_silent_window_at_seconds"]
            if first is not None and (last is None or last < first):
                f.write("\nEvery window from the first sound on carries sound; the silent ones are the first "
                        "%.1f s of start-up, before the music and the sea have been made and faded in.\n" % first)


if __name__ == "__main__":
    main()
