#!/usr/bin/env python3
"""A stand-in desktop notification server on the session bus, for tests.

    notification_server.py LOG

Owns org.freedesktop.Notifications; writes one JSON line to LOG per Notify call, answers
with an id, then invokes the "play" action and closes the notification, as a player would.
Prints "ready" once it owns the name.
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"
LOG = sys.argv[1]


class Server(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.next_id = 1

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("stand-in", "quillora-tests", "1.0", "1.2")

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        nid = self.next_id
        self.next_id += 1
        with open(LOG, "a", encoding="utf-8") as f:
            f.write(json.dumps({"app": str(app), "icon": str(icon), "summary": str(summary),
                                "body": str(body), "actions": [str(a) for a in actions]}) + "\n")
        if "play" in actions:
            GLib.timeout_add(100, self.play, nid)
        else:
            GLib.timeout_add(100, self.close, nid)
        return nid

    def play(self, nid):
        self.ActionInvoked(nid, "play")
        GLib.timeout_add(100, self.close, nid)
        return False

    def close(self, nid):
        self.NotificationClosed(nid, 2)
        return False

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.NotificationClosed(nid, 3)

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, nid, key):
        pass

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName(IFACE, bus)
server = Server(bus)
print("ready", flush=True)
GLib.MainLoop().run()
