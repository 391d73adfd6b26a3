#!/usr/bin/python3
"""The editor as a screen reader meets it, through the real AT-SPI bus with a real client.

Usage: atspi_editor.py RUDUROZ_BINARY  (inside an X server and a session D-Bus)

Loads a data file with three appointments, opens the editor, finds the recurring list as a
table under the headers "Datum" and "Termin", clicks its first cell and presses Down (the
focus event names the next row's cell), types into a cell and reads the new text back.
Then: a move reports nothing of the editor's hidden selection; a key typed into a cell makes
its editor (named by the cell) the focus, and what is deleted and typed is reported; Esc gives the
focus back to the cell; the next page's list reports its current cell as the last focus, its
date cell is read as the date with "Datum auswählen" as an action.
"""
import os
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

APPOINTMENTS = [("01.02.", "Geburtstag Anna"), ("24.12.", "Heiligabend"), ("03.10.", "Tag der Einheit")]
ONCE = [("06.12.2027", "Nikolaus")]
TIMEOUT = 20.0
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def pump(seconds, until=lambda: False):
    """Dispatches AT-SPI events for up to `seconds`, or until `until()` holds."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        if until():
            return True
        time.sleep(0.02)
    return until()


def find(node, predicate, depth=0):
    """Depth-first search below `node`; the cells of tables are not searched."""
    if node is None or depth > 30:
        return None
    try:
        if predicate(node):
            return node
        if node.get_role() == Atspi.Role.TABLE:
            return None
        for i in range(node.get_child_count()):
            found = find(node.get_child_at_index(i), predicate, depth + 1)
            if found:
                return found
    except GLib.Error:
        return None
    return None


def find_table(name):
    desktop = Atspi.get_desktop(0)

    def is_table(node):
        return node.get_role() == Atspi.Role.TABLE and node.get_name() == name

    result = []

    def search():
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == editor.pid:
                table = find(app, is_table)
                if table:
                    result.append(table)
                    return True
        return False

    pump(TIMEOUT, search)
    return result[0] if result else None


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=30)


def cell_text(table, row, col):
    cell = table.get_accessible_at(row, col)
    return cell.get_name() if cell else None


home = tempfile.TemporaryDirectory()
folder = os.path.join(home.name, "data", "ZAV Software", "ZAV Ruduroz")
os.makedirs(folder)
with open(os.path.join(folder, "ZAVTerm.ini"), "wb") as f:
    lines = ["[Regular]"] + ["Row%d=%s,%s" % (i + 1, d, t) for i, (d, t) in enumerate(APPOINTMENTS)]
    lines += ["[Once]"] + ["Row%d=%s,%s" % (i + 1, d, t) for i, (d, t) in enumerate(ONCE)]
    lines += ["[Information]", "BeforeDate=1", "AutoCheck=0"]
    f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))

env = dict(os.environ)
env.update(XDG_DATA_HOME=os.path.join(home.name, "data"), XDG_CONFIG_HOME=os.path.join(home.name, "config"),
           QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
Atspi.init()
focused = []
texts = []  # (event type, role of the source, the text inserted or deleted)
TEXT_EVENTS = ["object:text-changed:insert", "object:text-changed:delete", "object:text-selection-changed",
               "object:text-caret-moved"]


def on_focus(event):
    if event.detail1 == 1:
        try:
            focused.append((event.source.get_role(), event.source.get_index_in_parent(), event.source.get_name()))
        except GLib.Error:
            pass


def on_text(event):
    try:
        data = event.any_data if isinstance(event.any_data, str) else None
        texts.append((event.type, event.source.get_role(), data))
    except GLib.Error:
        pass


listener = Atspi.EventListener.new(on_focus)
listener.register("object:state-changed:focused")
text_listener = Atspi.EventListener.new(on_text)
for kind in TEXT_EVENTS:
    text_listener.register(kind)


def last_focus_is(role, index):
    return bool(focused) and focused[-1][0] == role and focused[-1][1] == index


def settle():
    """Lets the program's queued reports arrive."""
    pump(1.0)

editor = subprocess.Popen([sys.argv[1]], env=env)
try:
    table = find_table("Regelmäßige Ruduroz")
    if check(table is not None, "no table named \"Regelmäßige Ruduroz\" in the editor"):
        grid = table  # an Atspi.Accessible implements the interfaces it offers
        check(grid.get_n_rows() == 3 and grid.get_n_columns() == 2,
              "table of %d x %d, expected 3 x 2" % (grid.get_n_rows(), grid.get_n_columns()))
        headers = [grid.get_column_header(c).get_name() for c in range(2)]
        check(headers == ["Datum", "Termin"], "column headers %r" % headers)
        descriptions = [grid.get_column_description(c) for c in range(2)]
        check(descriptions == ["Datum", "Termin"], "column descriptions %r" % descriptions)
        cells = [(cell_text(grid, r, 0), cell_text(grid, r, 1)) for r in range(3)]
        check(cells == APPOINTMENTS, "cells %r" % cells)

        # A click into the first date, then Down: the next row's date is focused.
        first = grid.get_accessible_at(0, 0).get_extents(Atspi.CoordType.SCREEN)
        xdotool("mousemove", str(first.x + first.width // 2), str(first.y + first.height // 2), "click", "1")
        # The first cell is current already: the focus goes to its in-place editor.
        pump(TIMEOUT, lambda: any(f[2] == "Datum, Zeile 1" for f in focused))
        check(any(f[2] == "Datum, Zeile 1" for f in focused), "the editor's name after the click: %r" % focused)
        focused.clear()
        xdotool("key", "Down")
        pump(TIMEOUT, lambda: any(f[0] == Atspi.Role.TABLE_CELL and f[1] == 4 for f in focused))
        check((Atspi.Role.TABLE_CELL, 4, "24.12.") in focused,
              "no focus event for the cell \"24.12.\" after Down: %r" % focused)

        # On to its text, typed anew, committed by moving on: the cell reads the new text.
        xdotool("key", "Tab")
        xdotool("type", "--delay", "30", "Bescherung")
        xdotool("key", "Down")
        pump(TIMEOUT, lambda: cell_text(grid, 1, 1) == "Bescherung")
        check(cell_text(grid, 1, 1) == "Bescherung", "typed text read back as %r" % cell_text(grid, 1, 1))

        # A move: the cell is the focus, and the editor's refill and selection stay unreported.
        settle()
        focused.clear()
        texts.clear()
        xdotool("key", "Up")
        pump(TIMEOUT, lambda: last_focus_is(Atspi.Role.TABLE_CELL, 2 * 2 + 1))
        settle()
        check(last_focus_is(Atspi.Role.TABLE_CELL, 2 * 2 + 1), "no focus on \"Bescherung\" after Up: %r" % focused)
        check(not [t for t in texts if t[1] == Atspi.Role.TEXT], "the editor reported text on a move: %r" % texts)

        # Typing: the editor, named by its cell, becomes the focus; what is deleted and typed is reported.
        focused.clear()
        texts.clear()
        xdotool("key", "BackSpace")
        pump(TIMEOUT, lambda: ("object:text-changed:delete", Atspi.Role.TEXT, "Bescherung") in texts)
        check(focused and focused[-1][0] == Atspi.Role.TEXT and focused[-1][2] == "Termin, Zeile 2",
              "no focus on the editor when typing: %r" % focused)
        check(("object:text-changed:delete", Atspi.Role.TEXT, "Bescherung") in texts,
              "the deleted text was not reported: %r" % texts)
        xdotool("type", "x")
        pump(TIMEOUT, lambda: ("object:text-changed:insert", Atspi.Role.TEXT, "x") in texts)
        check(("object:text-changed:insert", Atspi.Role.TEXT, "x") in texts, "typed text not reported: %r" % texts)
        check(grid.get_accessible_at(1, 1).get_child_count() == 0, "the cell has a child read in its place")
        check(focused and focused[-1][1] == 4 * 2, "the editor is not a child of the table: %r" % focused)

        # Esc takes the typing back, and the cell is the focus again.
        focused.clear()
        xdotool("key", "Escape")
        pump(TIMEOUT, lambda: last_focus_is(Atspi.Role.TABLE_CELL, 2 * 2 + 1))
        settle()
        check(last_focus_is(Atspi.Role.TABLE_CELL, 2 * 2 + 1), "no focus on the cell after Esc: %r" % focused)

        # The next page: its list's current cell is the last focus; the date is read as the date.
        focused.clear()
        xdotool("key", "ctrl+Next")
        once = find_table("Einmalige Ruduroz")
        pump(TIMEOUT, lambda: last_focus_is(Atspi.Role.TABLE_CELL, 2))
        settle()
        check(last_focus_is(Atspi.Role.TABLE_CELL, 2) and focused[-1][2] == ONCE[0][0],
              "the last focus after Ctrl+Page Down: %r" % focused[-3:])
        if check(once is not None, "no table named \"Einmalige Ruduroz\""):
            date = once.get_accessible_at(0, 0)
            check(date.get_name() == ONCE[0][0] and date.get_child_count() == 0,
                  "the date cell reads %r with %d children" % (date.get_name(), date.get_child_count()))
            with warnings.catch_warnings():  # its successor is not served by Qt's bridge
                warnings.simplefilter("ignore", DeprecationWarning)
                actions = [date.get_action_name(i) for i in range(date.get_n_actions())]
            check(actions == ["Datum auswählen"], "the date cell's actions: %r" % actions)
finally:
    editor.kill()
    editor.wait()
    listener.deregister("object:state-changed:focused")
    for kind in TEXT_EVENTS:
        text_listener.deregister(kind)

if failures:
    sys.exit(1)
print("PASS: the editor's list read, moved in and changed through AT-SPI")
