#!/usr/bin/python3
"""A tiny GTK window that offers files as text/uri-list when dragged.

Usage: drag_source.py X Y PATH...

The window appears at (X, Y) on the root window and prints one line,
"ready X Y W H" (its client area in root coordinates), once it is mapped, so a
test can press the mouse on it with xdotool and carry the drag elsewhere. It
prints "sent" after handing the URIs to a drop target and quits when stdin
closes.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def main():
    x, y = int(sys.argv[1]), int(sys.argv[2])
    uris = [Gio.File.new_for_path(path).get_uri() for path in sys.argv[3:]]

    window = Gtk.Window(title="lumvar-drag-source")
    window.set_decorated(False)
    window.set_default_size(160, 60)
    window.move(x, y)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    window.add(box)

    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_add_uri_targets()

    def on_data_get(_widget, _context, selection, _info, _time):
        selection.set_uris(uris)
        print("sent", flush=True)

    box.connect("drag-data-get", on_data_get)

    def on_mapped(*_args):
        # Without a window manager the requested position is the real one.
        origin = window.get_window().get_origin()
        width, height = window.get_size()
        print(f"ready {origin.x} {origin.y} {width} {height}", flush=True)
        return False

    window.connect("map-event", on_mapped)
    window.connect("destroy", Gtk.main_quit)

    def on_stdin(_channel, _condition):
        Gtk.main_quit()
        return False

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_HUP | GLib.IO_IN, on_stdin)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
