#!/usr/bin/env python3
"""Tries the level editor as a new designer would, in a real window with the real mouse.

On a private X server (Xvfb), with xdotool moving the X pointer and pressing keys:
  1. from an empty levels file, builds a level of five swimmers, two rocks and two moving boats
     with the grid on: two swimmers placed by hand, a box dragged around them, copied, pasted
     and the copies dragged up together; a fifth swimmer, two rocks, a boat that is copied,
     pasted and dragged (route and all) to the other side; saves it (Ctrl-S) and play-tests it
     (P, a route drawn with the mouse);
  2. plays the saved file in the game itself, winning it with the mouse;
  3. edits again, ends the editor with SIGTERM, checks that the unsaved change is in the
     recovery file, starts the editor again and restores it with a click; then closes the
     window with the change unsaved and answers the editor's question with "Discard".
Everything is checked from the journals the editor and the game write.

Usage: editor-mouse-play.py [--game build/coverun] [--keep DIR]
Exit status 0 when every check passed; 77 when Xvfb or xdotool is missing (a skipped test).
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import importlib.util

_spec = importlib.util.spec_from_file_location("mouse_play", os.path.join(os.path.dirname(os.path.abspath(__file__)), "mouse-play.py"))
mouse_play = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(mouse_play)
Journal, Mouse, start_xvfb = mouse_play.Journal, mouse_play.Mouse, mouse_play.start_xvfb

WIDTH, HEIGHT = 540, 960
GAME_UNITS_TO_PIXELS = 50.0  # the game's camera: 10.8 x 19.2 sea units in 540 x 960 pixels
ROUTE = [[0, -6], [0, -3], [0, 0], [0, 3], [0, 6.8]]  # straight up the middle to the top swimmer


def game_pixels(p):
    return WIDTH / 2 + p[0] * GAME_UNITS_TO_PIXELS, HEIGHT / 2 - p[1] * GAME_UNITS_TO_PIXELS


class Editor:
    """One run of `coverun --editor`, its journal and its window."""

    def __init__(self, game, display, levels, journal, log, extra=()):
        self.env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        self.log = open(log, "a")
        self.proc = subprocess.Popen([game, "--editor", "--levels", levels, "--size", "%dx%d" % (WIDTH, HEIGHT),
                                      "--journal", journal, *extra], env=self.env, stdout=self.log, stderr=self.log)
        self.journal = Journal(journal)
        self.mouse = Mouse(display, self.proc.pid)
        opened = self.wait_for(lambda r: r.get("event") == "editor_opened", 30)
        view = self.journal.lines[opened]["view"]
        self.origin, self.ppu = view["origin"], view["pixels_per_unit"]
        self.mouse.locate()
        time.sleep(0.5)

    def px(self, p):
        """A sea point [x, z] as pixels of the editor's window."""
        return self.origin[0] + p[0] * self.ppu, self.origin[1] - p[1] * self.ppu

    def wait_for(self, match, timeout, after=0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.journal.poll()
            for i in range(after, len(self.journal.lines)):
                if match(self.journal.lines[i]):
                    return i
            if self.proc.poll() is not None:
                raise RuntimeError("the editor ended (status %s)" % self.proc.returncode)
            time.sleep(0.03)
        raise TimeoutError("the editor did not get there in %.0f s" % timeout)

    def edit(self, what, action, timeout=5):
        """Does `action` and waits for the edit it makes, whose text starts with `what`."""
        self.journal.poll()
        after = len(self.journal.lines)
        action()
        i = self.wait_for(lambda r: r.get("event") == "editor_edit" and r.get("what", "").startswith(what), timeout, after)
        return self.journal.lines[i]

    def click_sea(self, p):
        self.mouse.click(*self.px(p))
        time.sleep(0.15)

    def drag_sea(self, a, b, seconds=0.6):
        # A hand comes to rest on the item before it presses.
        self.mouse.move(*self.px([a[0] + 0.3, a[1] + 0.3]))
        self.mouse.move(*self.px(a))
        time.sleep(0.1)
        self.mouse.drag([self.px(a), self.px(b)], seconds)
        time.sleep(0.15)

    def tool(self, n):
        """Picks palette button n (0 select ... 5 obstacle) with the mouse: 178 reference pixels
        apart from 95, 128 below the top (half that in window pixels)."""
        self.mouse.click((95 + 178 * n) * WIDTH / 1080.0, 128 * HEIGHT / 1920.0)
        time.sleep(0.15)

    def key(self, *keys):
        self.mouse.run("key", "--clearmodifiers", *keys)
        time.sleep(0.15)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def close_window(display, pid):
    """Presses the window's close button as a window manager would: a WM_DELETE_WINDOW message
    (xdotool's windowclose destroys the window instead)."""
    env = dict(os.environ, DISPLAY=display)
    window = int(subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "."], env=env, capture_output=True,
                                text=True).stdout.split()[-1])
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    event = _ClientMessage()
    event.type = 33  # ClientMessage
    event.window = window
    event.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def check(condition, what, failures):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def last_level(levels_path):
    with open(levels_path) as f:
        return json.load(f)["levelsList"][0]


def build_level(editor, failures):
    editor.key("g")  # the grid, 0.5 units
    editor.tool(2)
    editor.edit("Placed a Swimmer", lambda: editor.click_sea([-1.5, -2]))
    editor.edit("Placed a Swimmer", lambda: editor.click_sea([1.5, -2]))
    editor.tool(0)
    # A box on empty sea around the two, copied and pasted, the copies dragged up together.
    editor.drag_sea([-2.6, -3.3], [2.6, -0.7])
    editor.key("ctrl+c")
    editor.edit("Pasted 2 items", lambda: editor.key("ctrl+v"))
    moved = editor.edit("Moved 2 items", lambda: editor.drag_sea([-1.0, -2.5], [-1.5, 3.5]))
    check(moved["what"] == "Moved 2 items.", "the pasted pair moved together", failures)
    editor.tool(2)
    editor.edit("Placed a Swimmer", lambda: editor.click_sea([0, 7]))
    editor.tool(4)
    editor.edit("Placed a Rock", lambda: editor.click_sea([-2.5, 1]))
    editor.edit("Placed a Rock", lambda: editor.click_sea([2.5, 1]))
    # A boat on the left, copied, pasted and dragged by its hull (route and all) to the right.
    editor.tool(5)
    editor.edit("Placed an Obstacle", lambda: editor.click_sea([-4.5, -4]))
    editor.key("ctrl+c")
    editor.edit("Pasted 1 item", lambda: editor.key("ctrl+v"))
    editor.tool(0)
    editor.edit("Moved", lambda: editor.drag_sea([-4.0, -4.5 - 0.5], [1.5, 5.5 - 0.5]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default=os.path.join(os.path.dirname(__file__), "..", "build", "coverun"))
    parser.add_argument("--keep", help="keep the files of the run in this directory")
    args = parser.parse_args()
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("editor-mouse-play: needs Xvfb and xdotool (skipped)")
        return 77
    game = os.path.abspath(args.game)
    work = args.keep or tempfile.mkdtemp(prefix="coverun-editor-mouse-")
    os.makedirs(work, exist_ok=True)
    levels = os.path.join(work, "levels.json")
    for leftover in (levels, levels + ".recovery"):
        if os.path.exists(leftover):
            os.remove(leftover)
    log = os.path.join(work, "editor.log")
    failures = []
    xvfb, display = start_xvfb()
    editor = None
    try:
        # 1. A level from nothing, saved and play-tested.
        editor = Editor(game, display, levels, os.path.join(work, "editor1.jsonl"), log)
        build_level(editor, failures)
        editor.journal.poll()
        after = len(editor.journal.lines)
        editor.key("ctrl+s")
        time.sleep(0.3)
        editor.journal.poll()
        said = [r["text"] for r in editor.journal.lines[after:] if r.get("event") == "editor_status"]
        if said and "Save again" in said[-1]:
            print("     the editor asked: " + said[-1])
            editor.key("ctrl+s")  # a level the checker could not vouch for is saved on the second press
        editor.wait_for(lambda r: r.get("event") == "editor_save" and r.get("saved"), 10, after)
        level = last_level(levels)
        obstacles = level["movingObstaclesList"]
        check(len(level["charactersList"]) == 5, "five swimmers saved", failures)
        check(sum(1 for i in level["itemsList"] if i["type"] == 50) == 2, "two rocks saved", failures)
        check(len(obstacles) == 2, "two moving boats saved", failures)
        positions = [c["itemSave"]["position"] for c in level["charactersList"]]
        check(all(abs(p["x"] * 2 - round(p["x"] * 2)) < 1e-6 and abs(p["z"] * 2 - round(p["z"] * 2)) < 1e-6 for p in positions),
              "the swimmers sit on the 0.5 grid: %s" % [(p["x"], p["z"]) for p in positions], failures)
        if len(obstacles) == 2:
            a, b = obstacles[1]["linearMovementStartPosition"], obstacles[1]["linearMovementFinishPosition"]
            check(a["x"] > 0 and b["x"] > 0 and abs(a["z"] - b["z"]) < 1e-6, "the second boat moved with its whole route", failures)
        verdicts = [r for r in editor.journal.lines if r.get("event") == "editor_verdict"]
        check(bool(verdicts), "the checker gave a verdict: %s" % (verdicts[-1] if verdicts else None), failures)

        editor.journal.poll()
        after = len(editor.journal.lines)
        editor.key("p")
        editor.wait_for(lambda r: r.get("event") == "editor_play_test" and r.get("stage") == "started", 5, after)
        time.sleep(1.0)
        editor.mouse.drag([game_pixels(p) for p in ROUTE], 1.2)
        ended = editor.wait_for(lambda r: r.get("event") == "editor_play_test" and r.get("stage") == "ended", 30, after)
        outcome = editor.journal.lines[ended]["outcome"]
        check(outcome.startswith("won"), "the play-test: " + outcome, failures)
        time.sleep(0.5)
        close_window(display, editor.proc.pid)
        editor.proc.wait(10)
        check(editor.proc.returncode == 0, "the editor closed at once with nothing unsaved", failures)

        # 2. The saved file played in the game.
        game_journal = Journal(os.path.join(work, "game.jsonl"))
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        proc = subprocess.Popen([game, "--levels", levels, "--size", "%dx%d" % (WIDTH, HEIGHT), "--seconds", "60",
                                 "--data-dir", os.path.join(work, "player"), "--journal", game_journal.path],
                                env=env, stdout=subprocess.DEVNULL, stderr=open(log, "a"))
        player = Mouse(display, proc.pid)

        def game_wait(match, timeout):
            end = time.monotonic() + timeout
            while time.monotonic() < end:
                game_journal.poll()
                if any(match(r) for r in game_journal.lines):
                    return True
                time.sleep(0.05)
            return False

        game_wait(lambda r: r.get("event") == "page_shown" and r.get("page") == "UIMainMenu", 30)
        time.sleep(3.0)  # the loading screen fades
        player.click(WIDTH / 2, HEIGHT * 0.6)
        game_wait(lambda r: r.get("event") == "page_shown" and r.get("page") == "UIGame", 10)
        time.sleep(0.8)
        player.drag([game_pixels(p) for p in ROUTE], 1.2)
        won = game_wait(lambda r: r.get("event") == "level_result" and r.get("won"), 30)
        check(won, "the saved level is won in the game", failures)
        proc.send_signal(signal.SIGTERM)
        proc.wait(20)

        # 3. Unsaved work survives SIGTERM and comes back; closing asks.
        editor = Editor(game, display, levels, os.path.join(work, "editor2.jsonl"), log)
        editor.tool(3)
        editor.edit("Placed a Coin", lambda: editor.click_sea([-1, -4]))
        editor.proc.send_signal(signal.SIGTERM)
        editor.proc.wait(10)
        with open(log) as f:
            said = f.read()
        check(os.path.exists(levels + ".recovery"), "SIGTERM left the recovery file", failures)
        check("the unsaved changes were written to" in said, "the editor said where the work went", failures)
        check(sum(1 for i in last_level(levels)["itemsList"] if i["type"] == 3) == 0, "the levels file was not touched", failures)

        editor = Editor(game, display, levels, os.path.join(work, "editor3.jsonl"), log)
        editor.wait_for(lambda r: r.get("event") == "editor_recovery" and r.get("action") == "offered", 5)
        # The prompt's Restore button: 170 reference pixels left of the middle, 80 below it.
        editor.mouse.click((540 - 170) * WIDTH / 1080.0, (960 + 80) * HEIGHT / 1920.0)
        restored = editor.wait_for(lambda r: r.get("event") == "editor_recovery" and r.get("action") == "restored", 5)
        check(restored >= 0, "the next start restored the unsaved work with a click", failures)
        close_window(display, editor.proc.pid)
        editor.wait_for(lambda r: r.get("event") == "editor_close" and r.get("stage") == "asked", 5)
        editor.mouse.click(540 * WIDTH / 1080.0, (960 + 80) * HEIGHT / 1920.0)  # "D Discard"
        editor.proc.wait(10)
        check(editor.proc.returncode == 0, "closing with unsaved changes asked, and Discard closed it", failures)
        check(not os.path.exists(levels + ".recovery"), "discarded work is not offered again", failures)
        editor = None
    finally:
        if editor and editor.proc.poll() is None:
            editor.proc.kill()
        xvfb.terminate()
        xvfb.wait()
    print("editor-mouse-play: %s (files in %s)" % ("PASS" if not failures else "%d FAILED" % len(failures), work))
    if not args.keep and not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
