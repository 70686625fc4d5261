#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What the Orca screen reader says while a child plays a few cells by keyboard alone.

Runs Orca with its own preferences and reads what it speaks from its debug log (its
"SPEECH OUTPUT" lines, written whether or not a speech synthesiser answers). The answers are
worked out from what Orca said, as a child who cannot see the grid would. Checks that the start
button, each cell's problem and place, and every verdict are spoken, the verdict before the cell
that the focus moves on to.

Run on an X server and a D-Bus session of its own (tests/support/run-on-xvfb.sh), with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
    orca_speaks.py PROGRAM ASSETS_FOLDER
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WATCHDOG_SECONDS = 60  # turns a hang into a failure; nothing here is timed
SKIPPED = 77  # CTest's SKIP_RETURN_CODE for this test
TITLE = "Pelmora Ver1.01"
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)' ?\{")
LISTENING = "registering listener for: window:destroy"  # the last of Orca's listeners


class Orca:
    def __init__(self, folder):
        self.log = os.path.join(folder, "orca.debug")
        home = os.path.join(folder, "home")
        os.mkdir(home)
        # Without a speech synthesiser Orca still logs what it would say.
        self.process = subprocess.Popen(
            ["orca", "--disable", "speech",
             "--user-prefs", os.path.join(home, "prefs"), "--debug-file", self.log],
            env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.heard = 0  # lines already matched by wait_for

    def log_lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return log.readlines()

    def spoken(self):
        return [m[1] for m in map(SPOKEN.search, self.log_lines()) if m]

    def wait_until_listening(self):
        deadline = time.monotonic() + WATCHDOG_SECONDS
        while not any(LISTENING in line for line in self.log_lines()):
            if time.monotonic() > deadline:
                sys.exit("orca_speaks: Orca did not start listening: " + "".join(self.log_lines()[-15:]))
            time.sleep(0.1)

    def wait_for(self, pattern):
        """The first line spoken from now on that matches; fails the run after the watchdog."""
        deadline = time.monotonic() + WATCHDOG_SECONDS
        while time.monotonic() < deadline:
            lines = self.spoken()
            for i in range(self.heard, len(lines)):
                match = re.search(pattern, lines[i])
                if match:
                    self.heard = i + 1
                    return match
            # Orca writes its log in blocks; Shift alone changes nothing in the window, and what
            # Orca logs of it pushes the block before it out.
            keys("key", "shift")
            time.sleep(0.2)
        sys.exit(f"orca_speaks: Orca never said {pattern!r}; it said: {self.spoken()[self.heard:]}")

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def cell_spoken(row, column):
    """What Orca says of an answer cell that takes the focus: its problem and place, and its role."""
    return rf"^(-?\d+) ([＋－×]) (-?\d+)、{row} ぎょう {column} れつ text\.$"


def keys(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def answer(spoken_cell):
    left, sign, top = int(spoken_cell[1]), spoken_cell[2], int(spoken_cell[3])
    return {"＋": left + top, "－": left - top, "×": left * top}[sign]


def main():
    program, assets = os.path.abspath(sys.argv[1]), sys.argv[2]
    # Orca stands aside for another one of the same user, and must never replace it: that may be
    # the screen reader of whoever runs the tests.
    if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], stdout=subprocess.DEVNULL).returncode == 0:
        print("orca_speaks: skipped, an Orca of this user is running")
        sys.exit(SKIPPED)
    folder = tempfile.mkdtemp()
    for name in ("mascot.bmp", "maru1.bmp", "maru1.wav"):
        shutil.copy(os.path.join(assets, name), folder)
    orca = Orca(folder)
    game = None
    try:
        orca.wait_until_listening()
        game = subprocess.Popen([program], cwd=folder, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        orca.wait_for(rf"^{re.escape(TITLE)} frame\.$")
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE],
                                check=True, capture_output=True, text=True).stdout.split()[0]
        keys("windowfocus", "--sync", window)

        # From cell 1 back over ﾍﾙﾌﾟ and おわる to はじめる, and press it.
        for button in ("ﾍﾙﾌﾟ", "おわる", "はじめる"):
            keys("key", "shift+Tab")
            orca.wait_for(rf"^{button} push button\.$")
        keys("key", "space")
        cell1 = orca.wait_for(cell_spoken(1, 1))

        # Right: the verdict, then the next cell with its problem.
        keys("type", str(answer(cell1)))
        keys("key", "Return")
        orca.wait_for(r"^notification せいかい\.$")
        cell2 = orca.wait_for(cell_spoken(1, 2))

        # Wrong: heard although the focus stays in the cell.
        keys("type", str(answer(cell2) + 1))
        keys("key", "Return")
        orca.wait_for(r"^notification ちがいます\.$")

        # Back in cell 1, answered already.
        keys("key", "shift+Tab")
        orca.wait_for(r"^せいかい\.$")  # cell 1's description, after its problem
        keys("key", "Return")
        orca.wait_for(r"^notification こたえずみ\.$")
    finally:
        if game:
            game.terminate()
            game.wait()
        orca.stop()
        shutil.rmtree(folder)
    print("orca_speaks: Orca said every verdict")


if __name__ == "__main__":
    main()
