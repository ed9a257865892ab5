#!/usr/bin/python3
"""Plays the browser build in headless Chromium over the DevTools protocol.

Serves build/web/site on 127.0.0.1, loads the page with a fresh profile, traces level 1, presses
Next, checks the win and the 10 gems on level 2, reloads and finds the progress kept, takes the
save out of IndexedDB and decodes it with quillora-profile, and takes screenshots at 540x960 and
at 540x960 with a device pixel ratio of 2 (1080x1920 pixels). The level 1 and win screenshots are
compared with the desktop's reference pictures. Prints "N passed, N failed".

--bench instead lets the bot play and prints the budgets' figures (see bench/web/).
"""
import argparse
import asyncio
import base64
import functools
import gzip
import http.server
import json
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

import websockets

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE = os.environ.get("QUILLORA_WEB_SITE", os.path.join(ROOT, "build", "web", "site"))
REFERENCE = os.path.join(ROOT, "tests", "screens", "reference")

# A screenshot matches the desktop's picture when at most this share of its pixels differ by
# more than PIXEL_TOLERANCE in a channel. The browser draws through WebGL (other anti-aliasing
# and filtering than the desktop's software renderer) and in real time, so the tutorial hand and
# the confetti are caught at other points of their paths; a missing or moved control, a wrong
# colour or a blank canvas changes many times more.
PIXEL_TOLERANCE = 24
MAX_DIFFERING = 0.04

WIDTH, HEIGHT = 540, 960
UNITS_TO_POINTS = HEIGHT / 10.0  # the camera shows 10 world units top to bottom


def to_screen(x, y):
    return WIDTH / 2 + x * UNITS_TO_POINTS, HEIGHT / 2 - y * UNITS_TO_POINTS


# Level 1's two waypoints (content/templates/10Level0/Level1.json) and the Next button.
LEVEL1_POINTS = [to_screen(-0.8216, -0.7008), to_screen(1.04, 0.256)]
NEXT_BUTTON = (WIDTH / 2, HEIGHT / 2 + 560 / 1920 * HEIGHT)


# --- PNG ------------------------------------------------------------------------------------

def png_decode(data):
    """8-bit RGB/RGBA, non-interlaced PNG -> (w, h, rows of RGB bytes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unsupported PNG"
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else bytes(
            v for i, v in enumerate(line) if i % 4 != 3))
    return w, h, rows


def downscale2(img):
    w, h, rows = img
    out = []
    for y in range(0, h - 1, 2):
        r0, r1 = rows[y], rows[y + 1]
        line = bytearray()
        for x in range(0, w - 1, 2):
            for k in range(3):
                i, j = x * 3 + k, (x + 1) * 3 + k
                line.append((r0[i] + r0[j] + r1[i] + r1[j] + 2) // 4)
        out.append(bytes(line))
    return w // 2, h // 2, out


def differing_share(a, b):
    """Share of pixels whose channels differ by more than PIXEL_TOLERANCE (None: other size)."""
    if a[0] != b[0] or a[1] != b[1]:
        return None
    bad = 0
    for ra, rb in zip(a[2], b[2]):
        for x in range(0, len(ra), 3):
            if (abs(ra[x] - rb[x]) > PIXEL_TOLERANCE or abs(ra[x + 1] - rb[x + 1]) > PIXEL_TOLERANCE
                    or abs(ra[x + 2] - rb[x + 2]) > PIXEL_TOLERANCE):
                bad += 1
    return bad / (a[0] * a[1])


# --- serving and the browser ----------------------------------------------------------------

# What the test's server answers for the page's remote settings document: (status, body).
# A run starts on a good document; the test swaps in bad answers before the reloads.
GOOD_REMOTE_CONFIG = json.dumps({"fullads_enable": 0, "ads_interval": 37})
remote_config = {"answer": (200, GOOD_REMOTE_CONFIG)}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.split("?")[0] != "/remote-config.json":
            return super().do_GET()
        status, body = remote_config["answer"]
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    def __init__(self, profile_dir):
        self.profile_dir = profile_dir
        self.proc = None
        self.ws = None
        self.next_id = 0
        self.pending = {}
        self.console = []  # every console line of the page, in order
        self.reader = None

    async def start(self):
        self.proc = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--remote-debugging-port=0",
             "--user-data-dir=" + self.profile_dir, "--no-first-run", "--mute-audio",
             "--autoplay-policy=no-user-gesture-required", "--window-size=540,960",
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile_dir, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().strip():
                break
            await asyncio.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = await websockets.connect(page["webSocketDebuggerUrl"], max_size=64 << 20)
        self.reader = asyncio.create_task(self.read())
        await self.send("Page.enable")
        await self.send("Runtime.enable")

    async def read(self):
        async for message in self.ws:
            m = json.loads(message)
            if "id" in m:
                fut = self.pending.pop(m["id"], None)
                if fut and not fut.done():
                    fut.set_result(m)
            elif m.get("method") == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", "")))
                                for a in m["params"]["args"])
                self.console.append(text)

    async def send(self, method, **params):
        self.next_id += 1
        fut = asyncio.get_running_loop().create_future()
        self.pending[self.next_id] = fut
        await self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        m = await asyncio.wait_for(fut, 60)
        if "error" in m:
            raise RuntimeError("%s: %s" % (method, m["error"]))
        return m["result"]

    async def evaluate(self, expression):
        r = await self.send("Runtime.evaluate", expression=expression, awaitPromise=True,
                            returnByValue=True)
        if "exceptionDetails" in r:
            raise RuntimeError("page: %s" % r["exceptionDetails"])
        return r["result"].get("value")

    async def metrics(self, scale):
        await self.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                        deviceScaleFactor=scale, mobile=False)

    async def wait_line(self, predicate, timeout, since=0):
        """The first console line from index `since` on that satisfies `predicate`."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for i in range(since, len(self.console)):
                if predicate(self.console[i]):
                    return i, self.console[i]
            await asyncio.sleep(0.02)
        return None, None

    async def mouse(self, kind, x, y):
        await self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                        buttons=1 if kind != "mouseReleased" else 0, clickCount=1)

    async def drag(self, points, steps=24):
        await self.mouse("mouseMoved", *points[0])
        await asyncio.sleep(0.05)
        await self.mouse("mousePressed", *points[0])
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            for i in range(1, steps + 1):
                t = i / steps
                await self.mouse("mouseMoved", x0 + (x1 - x0) * t, y0 + (y1 - y0) * t)
                await asyncio.sleep(0.02)
        await asyncio.sleep(0.05)
        await self.mouse("mouseReleased", *points[-1])

    async def click(self, x, y):
        # A real pointer moves there first; SDL takes a press's position from the last move.
        await self.mouse("mouseMoved", x, y)
        await asyncio.sleep(0.05)
        await self.mouse("mousePressed", x, y)
        await asyncio.sleep(0.08)
        await self.mouse("mouseReleased", x, y)

    async def screenshot(self, path):
        r = await self.send("Page.captureScreenshot", format="png")
        data = base64.b64decode(r["data"])
        with open(path, "wb") as f:
            f.write(data)
        return png_decode(data)

    async def close(self):
        try:
            await self.send("Browser.close")
        except Exception:
            pass
        if self.reader:
            self.reader.cancel()
        if self.proc:
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def screen_line(predicate):
    return lambda line: line.startswith("Screen: ") and predicate(line[len("Screen: "):].split(" | "))


# --- the test -------------------------------------------------------------------------------

class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            print("PASS %s%s" % (what, (": " + detail) if detail else ""))
        else:
            self.failed += 1
            print("FAIL %s%s" % (what, (": " + detail) if detail else ""))
        sys.stdout.flush()
        return ok


FILE_FROM_INDEXEDDB = """
new Promise((resolve, reject) => {
  const open = indexedDB.open("/data");
  open.onerror = () => reject(String(open.error));
  open.onsuccess = () => {
    const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA")
                    .get("%s");
    get.onsuccess = () => {
      try {
        const entry = get.result;
        if (!entry || !entry.contents) { resolve(null); return; }
        const bytes = new Uint8Array(entry.contents);
        let s = "";
        for (let i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
        resolve(btoa(s));
      } catch (e) { reject(String(e) + " " + JSON.stringify(Object.keys(get.result || {}))); }
    };
    get.onerror = () => reject(String(get.error));
  };
})
"""

SAVE_FROM_INDEXEDDB = FILE_FROM_INDEXEDDB % "/data/GameData.dat"
SCHEDULE_FROM_INDEXEDDB = FILE_FROM_INDEXEDDB % "/data/notifications.json"

SYNCED = ("Module.quilloraData && Module.quilloraData.ready && !Module.quilloraData.busy && "
          "!Module.quilloraData.scheduled")


async def wait_synced(browser, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if await browser.evaluate(SYNCED):
            return True
        await asyncio.sleep(0.05)
    return False


async def run_test(url, out_dir, profile_tool):
    r = Results()
    with tempfile.TemporaryDirectory(prefix="quillora-chromium-") as profile:
        b = Browser(profile)
        await b.start()
        try:
            await b.metrics(1)
            t0 = time.monotonic()
            await b.send("Page.navigate", url=url)
            i, line = await b.wait_line(screen_line(lambda t: "LEVEL 1" in t), 60)
            if not r.check(line is not None, "the page starts on level 1",
                           "%.1f s" % (time.monotonic() - t0)):
                print("\n".join(b.console[-30:]))
                return r
            stored = await stored_settings(b, ["fullads_enable", "ads_interval"])
            applied = any(l.startswith("Remote data loaded and ready") for l in b.console) and \
                "OnRemoteDone 0 --" in b.console and stored == (0, 37)
            r.check(applied, "the page's remote settings document is fetched and applied",
                    "stored %s; %s" % (stored, "; ".join(
                        l for l in b.console if "Remote" in l or "Fetch" in l)))
            await asyncio.sleep(0.8)  # the hint and the tutorial hand come out
            compare(r, await b.screenshot(os.path.join(out_dir, "level1-540x960.png")),
                    "level1-tutorial", "level 1")

            mark = len(b.console)
            await b.drag(LEVEL1_POINTS)
            i, line = await b.wait_line(screen_line(lambda t: "Well done!" in t), 10, mark)
            r.check(line is not None, '"Well done!" after tracing level 1', line or "")
            i, line = await b.wait_line(screen_line(lambda t: any("NEXT" in x for x in t)), 10,
                                        mark)
            r.check(line is not None, "the Next button shows", line or "")
            await asyncio.sleep(0.8)  # the Next button has flown in
            compare(r, await b.screenshot(os.path.join(out_dir, "level1-won-540x960.png")),
                    "level1-won", "the win")

            mark = len(b.console)
            await b.click(*NEXT_BUTTON)
            i, line = await b.wait_line(
                screen_line(lambda t: "LEVEL 2" in t and "10" in t and "Well done!" not in t),
                10, mark)
            r.check(line is not None, "level 2 with 10 gems after Next", line or "")

            r.check(await wait_synced(b), "the data folder is copied to IndexedDB")
            save = await b.evaluate(SAVE_FROM_INDEXEDDB)
            if r.check(save is not None, "the save file is in IndexedDB"):
                path = os.path.join(out_dir, "GameData.dat")
                with open(path, "wb") as f:
                    f.write(base64.b64decode(save))
                check_save(r, profile_tool, path)

            check_schedule(r, b, await b.evaluate(SCHEDULE_FROM_INDEXEDDB))

            remote_config["answer"] = (200, "{not json")
            mark = len(b.console)
            await b.send("Page.reload")
            i, line = await b.wait_line(screen_line(lambda t: "LEVEL 2" in t and "10" in t),
                                        60, mark)
            r.check(line is not None, "after a reload the game is on level 2 with 10 gems",
                    line or "; ".join(b.console[mark:][-5:]))
            await check_bad_remote_config(r, b, b.console[mark:], "the document is not JSON")
            await asyncio.sleep(1.0)
            level2 = await b.screenshot(os.path.join(out_dir, "level2-540x960.png"))

            await b.metrics(2)
            remote_config["answer"] = (503, "busy")
            origin = url.rstrip("/")
            await b.send("Browser.grantPermissions", origin=origin, permissions=["notifications"])
            mark = len(b.console)
            await b.send("Page.reload")
            i, line = await b.wait_line(screen_line(lambda t: "LEVEL 2" in t), 60, mark)
            await asyncio.sleep(1.0)
            await check_bad_remote_config(r, b, b.console[mark:], "HTTP status 503")
            granted = "Notifications are shown by the browser (permission granted)"
            armed = await b.evaluate("Object.keys(Module.quilloraNotifications.timers).length")
            schedule = json.loads(await b.evaluate(
                "new TextDecoder().decode(FS.readFile('/data/notifications.json'))"))
            r.check(granted in b.console[mark:] and armed == len(schedule) and armed > 0,
                    "with the permission, every scheduled reminder has a browser timer",
                    "%s timers for %d reminders" % (armed, len(schedule)))
            backing = await b.evaluate("[Module.canvas.width, Module.canvas.height]")
            r.check(backing == [1080, 1920], "the canvas has 1080x1920 pixels at a pixel ratio of 2",
                    str(backing))
            hidpi = await b.screenshot(os.path.join(out_dir, "level2-1080x1920.png"))
            size_ok = r.check((hidpi[0], hidpi[1]) == (1080, 1920),
                              "the screenshot at a pixel ratio of 2 is 1080x1920",
                              "%dx%d" % (hidpi[0], hidpi[1]))
            if size_ok:
                # The pulsing waypoints and, on a busy machine, a picture still being made (a
                # stand-in drawn meanwhile) can be caught mid-way: a few looks, half a second
                # apart, find the settled screen.
                share = differing_share(downscale2(hidpi), level2)
                for _ in range(4):
                    if share is not None and share <= MAX_DIFFERING:
                        break
                    await asyncio.sleep(0.5)
                    hidpi = await b.screenshot(os.path.join(out_dir, "level2-1080x1920.png"))
                    share = differing_share(downscale2(hidpi), level2)
                r.check(share is not None and share <= MAX_DIFFERING,
                        "level 2 at a pixel ratio of 2 matches it at 1",
                        "%.2f%% of pixels differ" % (100 * share if share is not None else 100))
            errors = [l for l in b.console if "Aborted" in l or "exception" in l.lower()]
            r.check(not errors, "no aborts or uncaught exceptions on the console",
                    "; ".join(errors[:3]))
        finally:
            with open(os.path.join(out_dir, "console.log"), "w") as f:
                f.write("\n".join(b.console) + "\n")
            await b.close()
    return r


def compare(r, shot, reference_name, what):
    ref = png_decode(open(os.path.join(REFERENCE, reference_name + ".png"), "rb").read())
    share = differing_share(shot, ref)
    r.check(share is not None and share <= MAX_DIFFERING,
            "%s looks like the desktop's %s.png" % (what, reference_name),
            "size differs" if share is None else "%.2f%% of pixels differ (at most %.0f%%)" % (
                100 * share, 100 * MAX_DIFFERING))


def check_schedule(r, b, stored):
    """Without the permission the reminders are only kept: in IndexedDB, due in the future."""
    kept = [l for l in b.console if l.startswith("Notifications: permission ")]
    r.check(bool(kept) and "granted" not in kept[0],
            "without the permission, the page says the reminders are kept", "; ".join(kept))
    try:
        schedule = json.loads(base64.b64decode(stored)) if stored else []
    except ValueError:
        schedule = []
    now = time.time()
    messages = [n.get("message") for n in schedule]
    due_ok = all(now < n.get("fireTime", 0) <= now + 8 * 86400 for n in schedule)
    r.check(len(schedule) >= 7 and due_ok and
            "Super hard challenge, can you overcome?" in messages,
            "the reminder schedule is kept in IndexedDB", "%d reminders" % len(schedule))


READ_SETTINGS = """
(() => {
  const out = {};
  for (const name of ["settings.db", "settings.db-wal"]) {
    try {
      const bytes = FS.readFile("/data/" + name);
      let s = "";
      for (let i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
      out[name] = btoa(s);
    } catch (e) {}
  }
  return out;
})()
"""


async def stored_settings(b, keys):
    """The page's stored settings (its SQLite file and log, as the game has them now)."""
    files = await b.evaluate(READ_SETTINGS)
    with tempfile.TemporaryDirectory(prefix="quillora-settings-") as d:
        for name, data in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(base64.b64decode(data))
        db = sqlite3.connect(os.path.join(d, "settings.db"))
        try:
            got = dict(db.execute("SELECT key, ival FROM settings WHERE key IN (%s)" %
                                  ",".join("?" * len(keys)), keys).fetchall())
        finally:
            db.close()
    return tuple(got.get(k) for k in keys)


async def check_bad_remote_config(r, b, lines, reason):
    """A bad answer: one line saying why, the cached settings kept, the game going on."""
    said = [l for l in lines if l == "Remote settings: " + reason]
    kept = await stored_settings(b, ["fullads_enable", "ads_interval"])
    r.check(len(said) == 1 and kept == (0, 37) and
            not any(l.startswith("Remote data loaded") for l in lines),
            "a remote settings answer of %s keeps the cached settings" % reason,
            "stored %s; %s" % (kept, "; ".join(l for l in lines if "Remote" in l or "Fetch" in l)))


def check_save(r, profile_tool, path):
    if not profile_tool or not os.path.exists(profile_tool):
        r.check(False, "the browser's save decodes", "no quillora-profile at %s" % profile_tool)
        return
    p = subprocess.run([profile_tool, "decode", path], capture_output=True, text=True)
    try:
        profile = json.loads(p.stdout)
    except ValueError:
        profile = None
    ok = p.returncode == 0 and profile is not None
    r.check(ok, "the browser's save decodes with quillora-profile", p.stderr.strip()[:200])
    if ok:
        got = (profile.get("Level_Unlock"), profile.get("Level_Last_Play"), profile.get("Gem"))
        r.check(got == (2, 2, 10), "the save holds level 2 unlocked and played, 10 gems",
                "Level_Unlock, Level_Last_Play, Gem = %s" % (got,))


async def run_bench(url, out_dir, levels):
    with tempfile.TemporaryDirectory(prefix="quillora-chromium-") as profile:
        b = Browser(profile)
        await b.start()
        try:
            await b.metrics(1)
            await b.send("Page.navigate", url=url + "?bot=%d" % levels)
            i, first = await b.wait_line(lambda l: l.startswith("First interactive frame"), 60)
            i, times = await b.wait_line(lambda l: l.startswith("Frame times"), 60 + 10 * levels)
            i, summary = await b.wait_line(lambda l: l.startswith("levels won"), 5)
            i, ahead = await b.wait_line(lambda l: l.startswith("Pictures made ahead"), 5)
        finally:
            with open(os.path.join(out_dir, "bench-console.log"), "w") as f:
                f.write("\n".join(b.console) + "\n")
            await b.close()
    sizes = {}
    for name in ("quillora.wasm", "quillora.js", "quillora.data", "index.html",
                 "Quicksand-Bold.ttf"):
        sizes[name] = len(gzip.compress(open(os.path.join(SITE, name), "rb").read(), 9))
    total = sum(sizes.values())
    print("download, gzipped: " + ", ".join("%s %d" % kv for kv in sizes.items()) +
          "; total %.2f MB (budget 3 MB)" % (total / 1e6))
    for line in b.console:
        if line.startswith(("Program and content fetched", "Data folder read", "Game set up")):
            print(line)
    print(first or "no first interactive frame logged", "(budget 1500 ms)")
    print(times or "no frame times logged", "(budget p99 8 ms)")
    if ahead:
        print(ahead, "(after the frame, in the time it leaves)")
    print(summary or "the bot did not finish")
    return 0 if first and times and summary else 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "web", "test"))
    ap.add_argument("--profile-tool",
                    default=os.path.join(ROOT, "build", "release", "tools", "profile",
                                         "quillora-profile"))
    ap.add_argument("--bench", type=int, metavar="LEVELS", help="bot plays LEVELS, print budgets")
    args = ap.parse_args()
    if not os.path.exists(os.path.join(SITE, "index.html")):
        print("no browser build in %s: run scripts/build-web.sh" % SITE)
        print("0 passed, 1 failed")
        return 1
    os.makedirs(args.out, exist_ok=True)
    server = serve(SITE)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    try:
        if args.bench:
            return asyncio.run(run_bench(url, args.out, args.bench))
        r = asyncio.run(run_test(url, args.out, args.profile_tool))
    finally:
        server.shutdown()
    print("screenshots and the page's console in %s" % args.out)
    print("%d passed, %d failed" % (r.passed, r.failed))
    return 0 if r.failed == 0 and r.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
