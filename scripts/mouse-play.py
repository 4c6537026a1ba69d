#!/usr/bin/env python3
"""Plays CoveRun in a real window with the real mouse, as a new player would.

Starts a private X server (Xvfb), opens the game in it and moves the X pointer with xdotool,
reacting to the game's journal as a person reacts to the screen: tap to play, draw a winning
route on level 1, continue from the level-complete page with a double tap, lose level 2 with a
short route, close the game-over page, switch sound and vibration off, try to buy a boat that
costs more than the balance, close the store. A second run checks that the toggles are
remembered and, with coins enough put in the save, buys a boat by mouse. Then it checks the
journal: every press reached the button it aimed at, the coins were paid once, the boat was
bought once and kept as the selected one, nothing logged an error, and the frame times.

Where the buttons are comes from a headless run of the same flow, whose journal says where each
scripted click landed.

Usage: mouse-play.py [--game build/coverun] [--keep DIR]
Exit status 0 when every check passed; 77 when Xvfb or xdotool is missing (a skipped test).
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

UNITS_TO_PIXELS = 50.0  # the camera shows 10.8 x 19.2 sea units in 540 x 960 pixels
WIDTH, HEIGHT = 540, 960
# The routes are drawn for the first two levels of this fixture (a win with three coins, then a
# loss), so the shipped levels can change without the play changing.
LEVELS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "levels", "scripted-play.json")
WIN_ROUTE = [[0, -6], [-0.4, -3.5], [-1.1, -1], [-1.5, 1], [0, 2.8], [1.5, 4.5]]
SHORT_ROUTE = [[0, -6.5], [0, -5.5], [0, -4.5]]
BUTTONS = ["TapToPlayButton", "BlackFade", "NoThanksButton", "SoundButton", "VibrationButton",
           "StoreButton", "StoreTile1", "StoreCloseButton"]


def world_to_pixels(p):
    return WIDTH / 2 + p[0] * UNITS_TO_PIXELS, HEIGHT / 2 - p[1] * UNITS_TO_PIXELS


class Journal:
    """Follows a journal file as the game writes it."""

    def __init__(self, path):
        self.path, self.offset, self.lines, self.partial = path, 0, [], ""

    def poll(self):
        if not os.path.exists(self.path):
            return
        with open(self.path) as f:
            f.seek(self.offset)
            text = f.read()
            self.offset = f.tell()
        text = self.partial + text
        parts = text.split("\n")
        self.partial = parts.pop()
        self.lines.extend(json.loads(p) for p in parts if p.strip())


class Player:
    """Watches the journal as a player watches the screen, and closes interstitials the way a
    player does: with the close button, once it appears."""

    AD_CLOSE = (495, 55)  # the creative's close button: top right, 90 and 110 reference pixels in
    AD_CLOSE_WAIT = 2.6   # "close_after" of data/ads_sdk.json, and a moment to see it

    def __init__(self, mouse, journal):
        self.mouse, self.journal, self.seen, self.close_at = mouse, journal, 0, None
        self.ads_closed = 0

    def service(self):
        self.journal.poll()
        for r in self.journal.lines[self.seen:]:
            if r.get("event") == "ad" and r.get("format") == "interstitial" and r.get("stage") == "shown":
                self.close_at = time.monotonic() + self.AD_CLOSE_WAIT
        self.seen = len(self.journal.lines)
        if self.close_at and time.monotonic() >= self.close_at:
            self.close_at = None
            self.mouse.click(*self.AD_CLOSE)
            self.ads_closed += 1

    def click(self, point):
        if os.environ.get("MOUSE_PLAY_DEBUG") and self.journal.lines:
            print("click at game time ~%.2f" % self.journal.lines[-1].get("t", 0), file=sys.stderr)
        self.mouse.click(*point)

    def sleep(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end or self.close_at:
            self.service()
            time.sleep(0.02)

    def settle(self, after):
        """After a press that is an interstitial occasion: when the pacing decided to show one,
        waits through the ad break and the interstitial (which service() closes)."""
        try:
            i = self.wait_for(lambda r: r.get("event") == "interstitial_occasion", 2, after)
        except TimeoutError:
            return after
        if self.journal.lines[i].get("decision") != "shown":
            return i
        return self.wait_for(lambda r: r.get("event") == "ad" and r.get("format") == "interstitial"
                             and r.get("stage") in ("closed", "failed"), 20, i)

    def wait_for(self, match, timeout, after=0):
        """The index of the first record from `after` on for which match(record) holds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.service()
            for i in range(after, len(self.journal.lines)):
                if match(self.journal.lines[i]):
                    return i
            time.sleep(0.02)
        raise TimeoutError("the game did not get there in %.0f s" % timeout)


def page_shown(name):
    return lambda r: r.get("event") == "page_shown" and r.get("page") == name


class Mouse:
    """The X pointer, in the game window's pixels."""

    def __init__(self, display, pid):
        self.env = dict(os.environ, DISPLAY=display)
        self.pid = pid
        self.origin = None

    def run(self, *args):
        if os.environ.get("MOUSE_PLAY_DEBUG"):
            print("%.2f xdotool %s" % (time.monotonic(), " ".join(args)), file=sys.stderr)
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True, text=True).stdout

    def locate(self, timeout=20):
        """Where the game's window is on the screen (it may have been opened again since)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            ids = subprocess.run(["xdotool", "search", "--pid", str(self.pid), "--onlyvisible", "--name", "."],
                                 env=self.env, capture_output=True, text=True).stdout.split()
            for window in reversed(ids):
                geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                                          capture_output=True, text=True)
                values = dict(line.split("=", 1) for line in geometry.stdout.split() if "=" in line)
                if geometry.returncode == 0 and "X" in values:
                    self.origin = (int(values["X"]), int(values["Y"]))
                    return
            time.sleep(0.1)
        raise TimeoutError("the game's window did not appear")

    def move(self, x, y):
        if self.origin is None:
            self.locate()
        self.run("mousemove", str(int(round(self.origin[0] + x))), str(int(round(self.origin[1] + y))))

    def click(self, x, y):
        # A hand arrives from somewhere: a pointer that does not move gives the window no motion,
        # and SDL can miss whose press it is.
        self.move(x + 3, y + 3)
        self.move(x, y)
        self.run("click", "1")

    def drag(self, points, seconds):
        """Presses at the first point and sweeps through the rest in `seconds`."""
        self.move(*points[0])
        self.run("mousedown", "1")
        steps = 40
        path = []
        for a, b in zip(points, points[1:]):
            path += [(a[0] + (b[0] - a[0]) * k / 8, a[1] + (b[1] - a[1]) * k / 8) for k in range(1, 9)]
        stride = max(1, len(path) // steps)
        for p in path[::stride] + [path[-1]]:
            self.move(*p)
            time.sleep(seconds / steps)
        self.run("mouseup", "1")


def start_xvfb():
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT), "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    number = xvfb.stdout.readline().decode().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number


# The same flow headless, with room for the ad break and an interstitial (which close by
# themselves headless) after each occasion. Only where the clicks land is read from it.
PROBE = [
    {"t": 3.4, "click": "TapToPlayButton"},
    {"t": 4.0, "drag": WIN_ROUTE, "duration": 1.6, "space": "world"},
    {"t": 11.2, "click": "BlackFade"},
    {"t": 22.0, "click": "TapToPlayButton"},
    {"t": 22.6, "drag": SHORT_ROUTE, "duration": 0.5, "space": "world"},
    {"t": 38.0, "click": "NoThanksButton"},
    {"t": 52.0, "click": "SoundButton"},
    {"t": 52.5, "click": "VibrationButton"},
    {"t": 53.0, "click": "StoreButton"},
    {"t": 54.0, "click": "StoreTile1"},
    {"t": 55.0, "click": "StoreCloseButton"},
    {"t": 56.0, "quit": True},
]


def click_centres(game, data):
    """Runs the flow headless and returns where each scripted click landed, by name."""
    script = os.path.join(data, "probe.jsonl")
    with open(script, "w") as f:
        f.writelines(json.dumps(line) + "\n" for line in PROBE)
    journal = os.path.join(data, "probe-journal.jsonl")
    subprocess.run([game, "--headless", "--seed", "1", "--seconds", "60", "--data-dir", os.path.join(data, "probe"),
                    "--levels", LEVELS, "--script", script, "--journal", journal], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    centres = {}
    for line in open(journal):
        r = json.loads(line)
        if r.get("event") == "script_click":
            centres.setdefault(r["name"], (r["x"], r["y"]))
    missing = [b for b in BUTTONS if b not in centres]
    if missing:
        raise RuntimeError("the headless run did not find " + ", ".join(missing) + " (see " + journal + ")")
    return centres


def play(game, display, data, journal_path, seconds, steps):
    # The game's log goes to a file: a pipe nobody reads until the end would fill and stall it.
    log = open(journal_path + ".log", "w")
    game_proc = subprocess.Popen([game, "--size", "%dx%d" % (WIDTH, HEIGHT), "--seconds", str(seconds), "--data-dir", data,
                                  "--levels", LEVELS, "--journal", journal_path],
                                 env=dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy"),
                                 stdout=subprocess.DEVNULL, stderr=log, text=True)
    try:
        # The window may be opened twice (once more without GL when the GL driver has no GPU
        # behind it): look for it once the game is running.
        journal = Journal(journal_path)
        end = time.monotonic() + 30
        while (not any(r.get("event") == "loading" for r in journal.lines) and time.monotonic() < end
               and game_proc.poll() is None):
            journal.poll()
            time.sleep(0.05)
        player = Player(Mouse(display, game_proc.pid), journal)
        steps(player)
        # Done: ask the game to quit, as the desktop does when the window is closed.
        game_proc.send_signal(signal.SIGTERM)
        game_proc.wait(timeout=30)
    finally:
        if game_proc.poll() is None:
            game_proc.send_signal(signal.SIGTERM)
            game_proc.wait(timeout=10)
    journal = Journal(journal_path)
    journal.poll()
    log.close()
    return game_proc.returncode, journal.lines, open(journal_path + ".log").read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default="build/coverun")
    parser.add_argument("--keep", help="keep the data and journals in this directory")
    parser.add_argument("--seconds", type=float, default=150, help="longest run of the game, in case the flow stalls")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("mouse-play: %s is not installed; skipping" % tool)
            return 77

    work = args.keep or tempfile.mkdtemp(prefix="coverun-mouse-")
    # A new player every time: no save or preferences left from an earlier run.
    for leftover in ("probe", "data"):
        shutil.rmtree(os.path.join(work, leftover), ignore_errors=True)
    for journal in ("journal-1.jsonl", "journal-2.jsonl"):  # followed while written: no old lines
        if os.path.exists(os.path.join(work, journal)):
            os.remove(os.path.join(work, journal))
    os.makedirs(work, exist_ok=True)
    centres = click_centres(args.game, work)
    failures = []

    def visit_store(p, i):
        # Open the store, press the first boat for sale (refused or bought, as the balance
        # allows), close it and wait for the menu.
        p.click(centres["StoreButton"])
        i = p.wait_for(page_shown("UIStore"), 10, i)
        p.sleep(0.8)
        p.click(centres["StoreTile1"])
        p.sleep(0.8)
        p.click(centres["StoreCloseButton"])
        p.wait_for(page_shown("UIMainMenu"), 10, i)

    def first_run(p):
        # The menu waits under the loading screen; a player taps once that has faded.
        i = p.wait_for(lambda r: r.get("event") == "loading" and r.get("stage") == "hidden", 30)
        p.sleep(0.5)
        p.click(centres["TapToPlayButton"])
        i = p.wait_for(page_shown("UIGame"), 10, i)
        p.sleep(0.6)
        p.mouse.drag([world_to_pixels(q) for q in WIN_ROUTE], 1.6)
        i = p.wait_for(page_shown("UIComplete"), 20, i)
        p.sleep(2.6)  # the panel fills and the stars land before continue answers
        p.click(centres["BlackFade"])
        p.click(centres["BlackFade"])  # a player's impatient double tap: paid once
        i = p.wait_for(page_shown("UIMainMenu"), 10, i)
        i = p.settle(i)
        p.sleep(1.2)
        p.click(centres["TapToPlayButton"])
        i = p.wait_for(page_shown("UIGame"), 10, i)
        p.sleep(0.6)
        p.mouse.drag([world_to_pixels(q) for q in SHORT_ROUTE], 0.5)
        i = p.wait_for(page_shown("UIGameOver"), 30, i)
        p.sleep(3.2)
        p.click(centres["NoThanksButton"])
        i = p.wait_for(page_shown("UIMainMenu"), 10, i)
        i = p.settle(i)
        p.sleep(1.5)
        p.click(centres["SoundButton"])
        p.sleep(0.4)
        p.click(centres["VibrationButton"])
        p.sleep(0.4)
        visit_store(p, i)

    xvfb, display = start_xvfb()
    try:
        status, lines, stderr = play(args.game, display, os.path.join(work, "data"), os.path.join(work, "journal-1.jsonl"),
                                     args.seconds, first_run)
        pressed = [r["name"] for r in lines if r.get("event") == "button"]
        for name in ["TapToPlayButton", "BlackFade", "NoThanksButton", "SoundButton", "VibrationButton", "StoreButton",
                     "StoreTile1", "StoreCloseButton"]:
            if name not in pressed:
                failures.append("the mouse press on %s did not reach it" % name)
        results = [(r["won"], r.get("coins")) for r in lines if r.get("event") == "level_result"]
        if results[:2] != [(True, 3), (False, 0)]:
            failures.append("expected a win with 3 coins then a loss, got %s" % results)
        paid = [r for r in lines if r.get("event") == "currency" and r.get("name") == "Coins"]
        if [p["delta"] for p in paid] != [3]:
            failures.append("the coins of the win were paid %s" % [p["delta"] for p in paid])
        refused = [r for r in lines if r.get("event") == "store" and r.get("result") == "refused"]
        if not refused:
            failures.append("the store did not refuse a boat the balance cannot pay")
        # No local servers run here: the reports that cannot reach them are expected to say so.
        errors = [r["text"] for r in lines if r.get("event") == "log" and r.get("level") == "error"
                  and "Couldn't connect" not in r["text"]]
        failures += ["error logged: " + e for e in errors]
        frames = next((r for r in lines if r.get("event") == "frame_times"), None)
        if status != 0:
            failures.append("the game exited with %s: %s" % (status, stderr.strip()[-400:]))

        # The next start remembers the toggles. With coins enough in the save (a player who has
        # played a while), a boat is bought by mouse, and the store closes on the new boat.
        save_file = os.path.join(work, "data", "save.json")
        save = json.load(open(save_file))
        save["objects"]["currency:0"]["value"] = 1000
        json.dump(save, open(save_file, "w"), indent=2)

        def second_run(p):
            i = p.wait_for(lambda r: r.get("event") == "loading" and r.get("stage") == "hidden", 30)
            i = p.settle(i)
            p.sleep(0.5)
            visit_store(p, i)

        status2, lines2, stderr2 = play(args.game, display, os.path.join(work, "data"), os.path.join(work, "journal-2.jsonl"),
                                        40, second_run)
        prefs_file = os.path.join(work, "data", "prefs.json")
        prefs = json.load(open(prefs_file)) if os.path.exists(prefs_file) else {}
        flat = json.dumps(prefs)
        values = prefs.get("values", {})
        if values.get("settings_Volume", {}).get("value") != 0 or values.get("settings_Vibration", {}).get("value") != 0:
            failures.append("sound and vibration off were not remembered: %s" % flat[:300])
        if not any(r.get("event") == "page_shown" for r in lines2):
            failures.append("the second run did not reach the menu")
        pressed2 = [r["name"] for r in lines2 if r.get("event") == "button"]
        for name in ["StoreButton", "StoreTile1", "StoreCloseButton"]:
            if name not in pressed2:
                failures.append("the second run's mouse press on %s did not reach it" % name)
        store = [r.get("result") for r in lines2 if r.get("event") == "store"]
        spent = [r["delta"] for r in lines2 if r.get("event") == "currency" and r.get("name") == "Coins"]
        if "bought" not in store or "selected" not in store or len(spent) != 1 or spent[0] >= 0:
            failures.append("the boat was not bought once and selected: store %s, coins %s" % (store, spent))
        objects = json.load(open(save_file)).get("objects", {})
        if objects.get("store:selected:Boats", {}).get("value", 0) == 0:
            failures.append("the bought boat is not the one kept in the save: %s" % json.dumps(objects)[:300])
        if status2 != 0:
            failures.append("the second run exited with %s: %s" % (status2, stderr2.strip()[-400:]))
    finally:
        xvfb.terminate()
        xvfb.wait()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    if frames:
        print("frame times (present to present): " + json.dumps(frames))
    for f in failures:
        print("FAIL: " + f)
    print("mouse-play: %s" % ("passed" if not failures else "%d failure(s)" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
