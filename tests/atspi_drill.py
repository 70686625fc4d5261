#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The drill window read over AT-SPI, the way a screen reader such as Orca reads it.

Starts the program, reads its accessibility tree through the accessibility bus (roles, names,
descriptions, states), plays a drill with real key presses and checks the events that a reader
speaks: every verdict and the end arrive as a notification that becomes showing, wherever the
focus is, and after a right answer before the focus moves on. Every object has extents, as tools
that walk the tree ask of each. Then the program with --record: its record window is a window
with its title too.

Run on an X server and a D-Bus session of its own (tests/support/run-on-xvfb.sh), with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
    atspi_drill.py PROGRAM ASSETS_FOLDER
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

WATCHDOG_SECONDS = 60  # turns a hang into a failure; nothing here is timed
TITLE = "Pelmora Ver1.01"
RECORD_TITLE = "きろく"
NOT_STARTED = "まだ はじまって いません"
PROBLEM = re.compile(r"^(-?\d+) ([＋－×]) (-?\d+)、(\d+) ぎょう (\d+) れつ$")

events = []  # (type, role, name, detail1) in the order the bus delivered them
failures = []


def record(event):
    try:
        source = event.source
        events.append((event.type, source.getRole(), source.name, event.detail1))
    except Exception:  # an object gone meanwhile
        pass


def pump_until(predicate, what):
    """Lets the bus deliver until predicate() holds; fails the run after the watchdog."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + WATCHDOG_SECONDS
    while not predicate():
        if time.monotonic() > deadline:
            sys.exit(f"atspi_drill: gave up waiting for {what}")
        while context.iteration(False):
            pass
        time.sleep(0.01)


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def descendants(obj):
    for child in obj:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(root, role, name):
    for obj in descendants(root):
        if obj.getRole() == role and obj.name == name:
            return obj
    return None


def states(obj):
    return obj.getState()


def without_extents(root):
    """The objects under root that a tool walking the tree cannot ask for their place."""
    missing = []
    for obj in descendants(root):
        try:
            obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            missing.append(f"{obj.getRoleName()} {obj.name!r}")
    return missing


def text_of(obj):
    text = obj.queryText()
    return text.getText(0, text.characterCount)


def announcements():
    return [name for (type_, role, name, detail) in events
            if type_ == "object:state-changed:showing" and role == pyatspi.ROLE_NOTIFICATION and detail == 1]


def focus_index(name):
    for i, (type_, role, source, detail) in enumerate(events):
        if type_ == "object:state-changed:focused" and detail == 1 and source == name:
            return i
    return None


def keys(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def type_answer(value, select_first=False):
    """Types the number into the focused cell and presses Enter, as a child does."""
    if select_first:
        keys("key", "ctrl+a")
    keys("type", "--delay", "1", str(value))
    keys("key", "Return")


def main():
    program, assets = os.path.abspath(sys.argv[1]), sys.argv[2]
    folder = tempfile.mkdtemp()
    for name in ("mascot.bmp", "maru1.bmp", "maru1.wav"):
        shutil.copy(os.path.join(assets, name), folder)

    # Listen first, as a reader that was running before the program started.
    pyatspi.Registry.registerEventListener(
        record, "object:state-changed:showing", "object:state-changed:focused",
        "object:property-change:accessible-name", "object:property-change:accessible-description")

    environment = dict(os.environ, SDL_AUDIODRIVER="dummy", HOME=folder, XDG_DATA_HOME=os.path.join(folder, "data"))
    try:
        for arguments, run in (([], play), (["--record"], read_record_window)):
            process = subprocess.Popen([program, *arguments], cwd=folder, env=environment)
            try:
                run(process)
            finally:
                process.terminate()
                process.wait()
    finally:
        shutil.rmtree(folder)
    if failures:
        sys.exit(f"atspi_drill: {len(failures)} check(s) failed")
    print("atspi_drill: all checks passed")


def top_level(process, title):
    """The program's window of that title, once the program is on the accessibility bus."""
    desktop = pyatspi.Registry.getDesktop(0)
    app = None

    def found_app():
        nonlocal app
        app = next((a for a in desktop if a is not None and a.get_process_id() == process.pid), None)
        return app is not None and any(c is not None and c.name == title for c in app)
    pump_until(found_app, f"the window {title} on the accessibility bus")
    return next(c for c in app if c.name == title)


def read_record_window(process):
    window = top_level(process, RECORD_TITLE)
    check(window.getRole() == pyatspi.ROLE_FRAME, f"record window role {window.getRoleName()}, not frame")
    check(find(window, pyatspi.ROLE_PUSH_BUTTON, "CSV で ほぞん") is not None, "no CSV button in the record window")
    check(without_extents(window) == [], f"without extents in the record window: {without_extents(window)}")


def play(process):
    window = top_level(process, TITLE)
    check(window.getRole() == pyatspi.ROLE_FRAME, f"window role {window.getRoleName()}, not frame")
    notifications = [o for o in descendants(window) if o.getRole() == pyatspi.ROLE_NOTIFICATION]
    check(len(notifications) == 1, f"{len(notifications)} notification objects in the window, not one")
    check(without_extents(window) == [], f"without extents: {without_extents(window)}")

    # Before the first start.
    cell1 = find(window, pyatspi.ROLE_TEXT, NOT_STARTED + "、1 ぎょう 1 れつ")
    check(cell1 is not None, "cell 1 does not say that no drill has started")
    check(states(cell1).contains(pyatspi.STATE_EDITABLE), "cell 1 is not editable")
    for name in ("ひだりの かず、3 ぎょう", "うえの かず、7 れつ", "けいさん"):
        box = find(window, pyatspi.ROLE_TEXT, name)
        check(box is not None, f"no read-only box named {name}")
        if box is not None:
            check(not states(box).contains(pyatspi.STATE_EDITABLE), f"{name} is editable")
            check("EditableText" not in pyatspi.utils.listInterfaces(box), f"{name} offers editing")
    for name in ("けいさん", "レベル"):
        check(find(window, pyatspi.ROLE_PANEL, name) is not None, f"no choice group named {name}")
    picture = find(window, pyatspi.ROLE_IMAGE, "え")
    check(picture is not None and picture.description == "うさぎ", "the picture is not described as うさぎ")

    # Start with the button's action, as a reader's user would press it.
    start = find(window, pyatspi.ROLE_PUSH_BUTTON, "はじめる")
    start.queryAction().doAction(0)

    def named_cell(r, c):
        for obj in descendants(window):
            if obj.getRole() == pyatspi.ROLE_TEXT:
                match = PROBLEM.match(obj.name)
                if match and (int(match[4]), int(match[5])) == (r, c):
                    return obj, match
        return None, None
    pump_until(lambda: named_cell(1, 1)[0] is not None, "cell 1 named after its problem")
    check(picture.description == "マスコットの うさぎ", "the picture is not described as the mascot")

    # The name gives the numbers the headers show.
    cell, match = named_cell(1, 1)
    left = find(window, pyatspi.ROLE_TEXT, "ひだりの かず、1 ぎょう")
    top = find(window, pyatspi.ROLE_TEXT, "うえの かず、1 れつ")
    check((match[1], match[3]) == (text_of(left), text_of(top)),
          f"cell 1 is named {cell.name!r}, the headers show {text_of(left)} and {text_of(top)}")
    check(cell.description == "まだ こたえて いません", f"cell 1 is described as {cell.description!r}")
    check(states(cell).contains(pyatspi.STATE_FOCUSED), "cell 1 does not have the focus")

    window_id = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE],
                               check=True, capture_output=True, text=True).stdout.split()[0]
    keys("windowfocus", "--sync", window_id)

    def answer(match):
        left, sign, top = int(match[1]), match[2], int(match[3])
        return {"＋": left + top, "－": left - top, "×": left * top}[sign]

    # A right answer: the verdict is heard, then the next cell with the focus.
    events.clear()
    type_answer(answer(match))
    cell2, match2 = named_cell(1, 2)
    pump_until(lambda: focus_index(cell2.name) is not None and announcements(), "the verdict and the focus")
    check(announcements() == ["せいかい"], f"heard {announcements()} after a right answer")
    verdict = next(i for i, e in enumerate(events) if e[1] == pyatspi.ROLE_NOTIFICATION and e[0].endswith("showing"))
    check(verdict < focus_index(cell2.name), "the verdict came after the focus moved on")
    check(cell.description == "せいかい", f"cell 1 after a right answer is described as {cell.description!r}")
    print("heard:", announcements(), "then", cell2.name, "/", cell2.getRoleName(), "/", cell2.description)

    # A wrong answer: heard although the focus stays in the cell and the status line never has it.
    events.clear()
    type_answer(answer(match2) + 1)
    pump_until(lambda: announcements(), "the wrong verdict")
    check(announcements() == ["ちがいます"], f"heard {announcements()} after a wrong answer")
    check(cell2.description == "ちがいました、もう いちど", f"cell 2 after a wrong answer: {cell2.description!r}")

    # Then right in the same cell, and the rest of the drill in order: the end is heard with the score.
    events.clear()
    type_answer(answer(match2), select_first=True)
    pump_until(lambda: announcements(), "the corrected verdict")
    check(cell2.description == "なおして せいかい", f"cell 2 after the correction: {cell2.description!r}")
    problems = {}
    for obj in descendants(window):
        match_k = PROBLEM.match(obj.name) if obj.getRole() == pyatspi.ROLE_TEXT else None
        if match_k:
            problems[(int(match_k[4]), int(match_k[5]))] = match_k
    check(len(problems) == 100, f"{len(problems)} cells are named after a problem, not 100")
    events.clear()
    for k in range(3, 101):
        type_answer(answer(problems[((k - 1) // 10 + 1, (k - 1) % 10 + 1)]))
    pump_until(lambda: any(a.startswith("おしまい") for a in announcements()), "the end of the drill")
    check(announcements()[-1] == "おしまい、99てん", f"heard {announcements()} at the end")
    check(picture.description == "はなまる", "the picture is not described as the hanamaru")


if __name__ == "__main__":
    main()
