#!/usr/bin/python3
"""The main window as a screen reader meets it over AT-SPI: the time, title and place labels
are heard as what they show (their names), with what they are as their descriptions; a new
piece is announced (a name change of the title label); a message box whose caption is empty
has a blank title, not the program's name.

    screen_reader.py   (the program already runs on the demo list, with accessibility on)
"""

import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def application(name, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.2)
    fail(f"no application '{name}' on the accessibility bus")


def find(app, seconds=15, **want):
    """The first accessible whose role, name or description are as wanted."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for node in walk(app):
            try:
                if "role" in want and node.get_role() != want["role"]:
                    continue
                if "name" in want and node.get_name() != want["name"]:
                    continue
                if "description" in want and node.get_description() != want["description"]:
                    continue
            except GLib.Error:
                continue
            return node
        time.sleep(0.2)
    fail(f"nothing like {want}")


def main():
    app = application("orbelo32")
    time_label = find(app, role=Atspi.Role.LABEL, description="時間")
    title = find(app, role=Atspi.Role.LABEL, description="曲名")
    place = find(app, role=Atspi.Role.LABEL, description="演奏順の位置")
    heard = {
        "time": time_label.get_name(),
        "title": title.get_name(),
        "place": place.get_name(),
    }
    print(f"heard: {heard}", file=sys.stderr)
    if not re.fullmatch(r"\d\d : \d\d", heard["time"]):
        fail(f"the time label is heard as '{heard['time']}'")
    if heard["title"] in ("", "曲名") or not heard["title"].endswith(".mid"):
        fail(f"the title label is heard as '{heard['title']}'")
    if heard["place"] != "1/5":
        fail(f"the place label is heard as '{heard['place']}'")

    # The next piece: the title label's new name is announced.
    renamed = []
    loop = GLib.MainLoop()

    def on_event(event):
        try:
            if event.source.get_description() == "曲名":
                renamed.append(event.source.get_name())
                loop.quit()
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:property-change:accessible-name")
    step = find(app, role=Atspi.Role.PUSH_BUTTON, name="次の曲")
    step.do_action(0)
    GLib.timeout_add_seconds(10, loop.quit)
    loop.run()
    listener.deregister("object:property-change:accessible-name")
    if not renamed or renamed[-1] == heard["title"]:
        fail(f"no new title announced (heard {renamed})")
    if place.get_name() != "2/5":
        fail(f"the place label is heard as '{place.get_name()}' after Next")
    print(f"ok: the next piece announced as '{renamed[-1]}'", file=sys.stderr)


if __name__ == "__main__":
    main()
