#!/usr/bin/env python3
"""A recorded bot run with every service on replays to the same save bytes and the same log,
without contacting any service; a tape whose service records are garbled or missing is refused
or reports where the replay parted from it.

The remote settings come from an HTTP server on 127.0.0.1 started here; the house ads show
interstitials and the banner, analytics writes its events, notifications are scheduled.

  replay_services.py QUILLORA TAPE_EDIT WORK_DIR
"""
import hashlib
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import threading

QUILLORA, TAPE_EDIT, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
SETTINGS = {
    "fullads_enable": 1,
    "banner_enable": 1,
    "startapp_enable": 1,
    "ads_interval": 5,
    "time_load_startapp": 1,
    "first_10_level": 0,
    "level_turn_on_wifi": 200,
    "note": "a text, which the game ignores with a line",
}
requests = []


class Settings(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        requests.append(self.path)
        body = json.dumps(SETTINGS).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def fail(message):
    print(message)
    sys.exit(1)


def run(*args):
    p = subprocess.run([QUILLORA, *args], capture_output=True, text=True, timeout=240)
    return p.returncode, p.stdout, p.stderr


def tape(*args):
    p = subprocess.run([sys.executable, TAPE_EDIT, *args], capture_output=True, text=True)
    if p.returncode != 0:
        fail(f"tape_edit {args}: {p.stdout}{p.stderr}")
    return p.stdout.strip()


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    recorded = os.path.join(WORK, "recorded")
    os.makedirs(recorded)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Settings)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/settings.json"
    rec = os.path.join(WORK, "run.qrec")

    # A first launch, so the recorded one is a returning player's (start-of-app interstitial).
    status, out, err = run("--headless", "--bot", "--play-levels", "1", "--data-dir", recorded,
                           "--remote-config", url)
    if status != 0:
        fail(f"the first run ended with {status}\n{out}\n{err}")
    events_before = open(os.path.join(recorded, "analytics.jsonl")).read().count("\n")
    asked = len(requests)

    status, out, err = run("--headless", "--bot", "--play-levels", "5", "--seed", "4242",
                           "--data-dir", recorded, "--remote-config", url, "--record", rec)
    if status != 0 or not re.search(r"levels won: 5 of 5\nframes: [^\n]*\n$", out):
        fail(f"the recorded run ended with {status}\n{out}\n{err}")
    recorded_log = re.sub(r"levels won: [^\n]*\nframes: [^\n]*\n$", "", out)
    # The services were on: settings fetched over HTTP, ads shown, events logged, reminders set.
    if len(requests) <= asked:
        fail("the recorded run did not fetch the remote settings")
    for line in ["Fetch completed successfully!", "Remote data loaded and ready",
                 "Remote setting note is not a number; ignored", "Interstitial dismissed",
                 "social: initialized"]:
        if line not in recorded_log:
            fail(f"the recorded run's log lacks '{line}'\n{recorded_log}")
    events = open(os.path.join(recorded, "analytics.jsonl")).read().count("\n") - events_before
    if events < 5:
        fail(f"the recorded run logged {events} analytics lines")
    for channel in ["ads.showInterstitial", "ads.showBanner", "analytics.logEvent",
                    "remoteConfig.fetched", "notifications.schedule", "analytics.dependencies"]:
        if int(tape("count", rec, channel)) == 0:
            fail(f"the tape has no {channel}")

    # The replay: the same log and save, and no service asked (the server sees nothing).
    asked = len(requests)
    replayed = os.path.join(WORK, "replayed")
    status, out, err = run("--replay", rec, "--data-dir", replayed)
    if status != 0:
        fail(f"the replay ended with {status}\n{out}\n{err}")
    out = out.replace(replayed + "/", recorded + "/")
    if out != recorded_log:
        fail(f"the replay's log differs\n--- recorded\n{recorded_log}--- replayed\n{out}")
    if sha(os.path.join(recorded, "GameData.dat")) != sha(os.path.join(replayed, "GameData.dat")):
        fail("the replay's save differs from the recorded run's")
    if len(requests) != asked:
        fail("the replay fetched the remote settings")
    if os.path.exists(os.path.join(replayed, "analytics.jsonl")):
        fail("the replay wrote analytics events")

    # The first frames only (a bug's frame looked at): what the game does as it quits, which
    # reaches the services, was recorded at the end and is not held against it.
    status, out, err = run("--replay", rec, "--data-dir", os.path.join(WORK, "first-frames"),
                           "--frames", "200")
    if status != 0:
        fail(f"a replay of the first 200 frames ended with {status}\n{err}")

    # A service that cannot start says so in the recorded run's log, and in the replay's at the
    # same place (its schedule is a folder here, which the database cannot open).
    broken_folder = os.path.join(WORK, "no-notifications")
    os.makedirs(os.path.join(broken_folder, "notifications.db"))
    broken_rec = os.path.join(WORK, "no-notifications.qrec")
    status, out, err = run("--headless", "--bot", "--play-levels", "1", "--data-dir",
                           broken_folder, "--remote-config", url, "--record", broken_rec)
    log = re.sub(r"levels won: [^\n]*\nframes: [^\n]*\n$", "", out)
    if status != 0 or "notifications are off: " not in log:
        fail(f"the run without notifications ended with {status}\n{out}\n{err}")
    again = os.path.join(WORK, "no-notifications-replayed")
    status, out, err = run("--replay", broken_rec, "--data-dir", again)
    if status != 0 or out.replace(again + "/", broken_folder + "/") != log:
        fail(f"the replay without notifications ended with {status}\n--- recorded\n{log}"
             f"--- replayed\n{out}{err}")

    # Broken service records: a value cut short is refused before the run (exit 2); a missing
    # answer or event is a replay that parts from the recording (exit 3).
    cases = [
        ("garble", "remoteConfig.info", 2, r"^quillora: cannot replay [^\n]*: malformed record "
         r"at byte \d+: its values are cut short\n$"),
        ("garble", "analytics.logEvent", 2, r"^quillora: cannot replay [^\n]*: malformed record "
         r"at byte \d+: its values are cut short\n$"),
        ("drop", "remoteConfig.fetched", 3, r"quillora: the replay diverged at frame \d+: .+\n$"),
        ("drop", "ads.interstitialHidden", 3, r"quillora: the replay diverged at frame \d+: .+\n$"),
        ("drop", "notifications.schedule", 3,
         r"quillora: the replay diverged at frame \d+: the game called notifications.schedule; "
         r"the recording has [^\n]+\n$"),
    ]
    for n, (how, channel, expected, pattern) in enumerate(cases):
        broken = os.path.join(WORK, f"{how}-{channel}.qrec")
        tape(how, rec, broken, channel)
        status, out, err = run("--replay", broken, "--data-dir", os.path.join(WORK, f"case{n}"))
        if status != expected or not re.search(pattern, err):
            fail(f"{how} {channel}: expected exit {expected} matching {pattern!r}, got {status}\n"
                 f"{err}")
        print(f"{how} {channel}: {err.strip()}")
    server.shutdown()
    shutil.rmtree(WORK, ignore_errors=True)
    print("ok")


main()
