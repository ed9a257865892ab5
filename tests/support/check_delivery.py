#!/usr/bin/env python3
"""Runs inside `dbus-run-session`: the game's notification delivery against the stand-in server.

    check_delivery.py QUILLORA WORK_DIR
"""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import time

quillora, work = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
shutil.rmtree(work, ignore_errors=True)
data = os.path.join(work, "data")
os.makedirs(data)
log = os.path.join(work, "notify.log")
launched = os.path.join(work, "launched.txt")
launcher = os.path.join(work, "launcher.sh")
with open(launcher, "w") as f:
    f.write('#!/bin/sh\nprintf "%s\\n" "$@" > "' + launched + '"\n')
os.chmod(launcher, 0o755)

server = subprocess.Popen([sys.executable, os.path.join(here, "notification_server.py"), log],
                          stdout=subprocess.PIPE, text=True)
try:
    assert server.stdout.readline().strip() == "ready", "the stand-in server did not start"
    # Nothing due: ends at once and leaves the schedule database in place.
    subprocess.run([quillora, "--deliver-notifications", "--data-dir", data], check=True,
                   timeout=30)
    db = sqlite3.connect(os.path.join(data, "notifications.db"))
    now = int(time.time())
    db.execute("INSERT INTO schedule VALUES (11, 'Quillora', 'What level have you reached!', ?,"
               " 'd1-1', 1)", (now - 60,))
    db.execute("INSERT INTO schedule VALUES (12, 'Quillora', 'later', ?, 'd7', 1)", (now + 3600,))
    db.commit()
    db.close()
    subprocess.run([quillora, "--deliver-notifications", "--data-dir", data, "--launcher",
                    launcher], check=True, timeout=60)

    shown = [json.loads(l) for l in open(log, encoding="utf-8")]
    assert len(shown) == 1, shown
    assert shown[0]["summary"] == "Quillora", shown
    assert shown[0]["body"] == "What level have you reached!", shown
    assert shown[0]["actions"][:2] == ["play", "Play"], shown
    for _ in range(50):
        if os.path.exists(launched):
            break
        time.sleep(0.1)
    args = open(launched).read().split("\n")
    assert args[:2] == ["--notification-tag", "d1-1"], args
    db = sqlite3.connect(os.path.join(data, "notifications.db"))
    left = [r[0] for r in db.execute("SELECT id FROM schedule")]
    assert left == [12], f"the shown entry must leave the schedule, the later one stay: {left}"
    print("delivered: title, text and Play action as expected; Play started", args[:2])
finally:
    server.terminate()
    server.wait()
shutil.rmtree(work, ignore_errors=True)
