#!/usr/bin/python3
# Listens on the accessibility bus to the events a screen reader follows and asks each one's
# source for its role and name, as a screen reader does, so that an application under the bench
# pays what it pays on a desktop where one runs. Stops by itself after the given seconds, or when told to.
import signal
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

EVENTS = [
    "object:children-changed",
    "object:state-changed",
    "object:property-change",
    "object:text-changed",
    "object:text-caret-moved",
    "object:active-descendant-changed",
    "object:selection-changed",
    "object:visible-data-changed",
    "object:row-inserted",
    "object:row-deleted",
    "object:model-changed",
    "focus:",
    "window:",
]

heard = 0


def on_event(event):
    global heard
    heard += 1
    try:
        event.source.get_role()
        event.source.get_name()
    except GLib.Error:
        pass


listener = Atspi.EventListener.new(on_event)
for name in EVENTS:
    listener.register(name)
seconds = int(sys.argv[1]) if len(sys.argv) > 1 else 600
GLib.timeout_add_seconds(seconds, Atspi.event_quit)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Atspi.event_quit)
Atspi.event_main()
print(f"screen reader stand-in: {heard} events heard", file=sys.stderr)
