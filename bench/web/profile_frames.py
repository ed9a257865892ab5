#!/usr/bin/python3
"""Where the browser build's slow frames go: plays ?bot=LEVELS in headless Chromium under its
sampling profiler (DevTools Profiler domain), cuts the samples into frames (runs of samples inside
the page's frame callback) and prints, for the frames over a threshold, the functions they spent
their time in (inclusive, summed over those frames) and the slowest frames one by one.

Needs a build linked with --profiling-funcs for readable names, e.g.
  emcmake cmake -S . -B build/web-prof/build ... -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs
and QUILLORA_WEB_SITE pointing at a site folder holding its quillora.wasm.
Usage: profile_frames.py [LEVELS] [--slow MS] [--top N]
"""
import argparse
import asyncio
import collections
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import browser_test as bt  # noqa: E402

FRAME_FUNCTION = "(anonymous namespace)::frame(void*)"
# Work of the frame callback after the frame is presented: not part of a frame's time.
AFTER_FRAME = ("SdlPictures::makeAhead", "SdlAudio::preload", "ScreenTrace::update",
               "game::AfterFrame")


async def profile(url, levels, interval_us):
    import tempfile
    with tempfile.TemporaryDirectory(prefix="quillora-chromium-") as d:
        b = bt.Browser(d)
        await b.start()
        try:
            await b.metrics(1)
            await b.send("Profiler.enable")
            await b.send("Profiler.setSamplingInterval", interval=interval_us)
            await b.send("Profiler.start")
            await b.send("Page.navigate", url=url + "?bot=%d" % levels)
            _, times = await b.wait_line(lambda l: l.startswith("Frame times"), 60 + 10 * levels)
            result = await b.send("Profiler.stop")
        finally:
            await b.close()
    return times, result["profile"]


def after_frame(st):
    if any(a in n for n in st for a in AFTER_FRAME):
        return True
    # wasm-opt inlines makeAhead into the frame callback: its bands and textures are told from
    # the frame's own by having no renderer call above them.
    made_ahead = any(("SdlPictures::makeRows" in n or "SdlPictures::collectPrefetched" in n)
                     for n in st)
    return made_ahead and not any("SdlRenderer::" in n or "takePrefetched" in n for n in st)


def frames(prof):
    """[(duration ms, [stack of names per sample], [delta per sample])] per frame callback."""
    nodes = {n["id"]: n for n in prof["nodes"]}
    parent = {}
    for n in prof["nodes"]:
        for c in n.get("children", []):
            parent[c] = n["id"]
    stack_cache = {}

    def stack(nid):
        if nid not in stack_cache:
            names = []
            cur = nid
            while cur is not None:
                names.append(nodes[cur]["callFrame"]["functionName"] or "(anon)")
                cur = parent.get(cur)
            stack_cache[nid] = list(reversed(names))
        return stack_cache[nid]

    out, cur = [], None
    samples, deltas = prof["samples"], prof["timeDeltas"]
    for i, nid in enumerate(samples):
        st = stack(nid)
        dt = deltas[i + 1] / 1000.0 if i + 1 < len(deltas) else 0
        inside = FRAME_FUNCTION in st
        if inside and after_frame(st):
            continue
        if inside:
            if cur is None:
                cur = [0.0, [], []]
            cur[0] += dt
            cur[1].append(st[st.index(FRAME_FUNCTION) + 1:])
            cur[2].append(dt)
        elif cur is not None:
            out.append(cur)
            cur = None
    if cur:
        out.append(cur)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("levels", type=int, nargs="?", default=20)
    ap.add_argument("--slow", type=float, default=8.0)
    ap.add_argument("--top", type=int, default=40)
    ap.add_argument("--interval", type=int, default=200, help="sampling interval, us")
    ap.add_argument("--save", help="keep the profile in this file")
    ap.add_argument("--load", help="read a kept profile instead of running the page")
    args = ap.parse_args()
    if args.load:
        times, prof = "(a kept profile)", json.load(open(args.load))
    else:
        server = bt.serve(bt.SITE)
        try:
            times, prof = asyncio.run(profile("http://127.0.0.1:%d/" % server.server_address[1],
                                              args.levels, args.interval))
        finally:
            server.shutdown()
        if args.save:
            with open(args.save, "w") as f:
                json.dump(prof, f)
    print(times)
    fr = frames(prof)
    slow = [f for f in fr if f[0] > args.slow]
    print("%d frame callbacks sampled, %d over %.1f ms" % (len(fr), len(slow), args.slow))
    inclusive = collections.Counter()
    total = 0.0
    for dur, stacks, deltas in slow:
        total += dur
        for st, dt in zip(stacks, deltas):
            for name in set(st):
                inclusive[name] += dt
    print("inclusive time in the slow frames (%.1f ms in all):" % total)
    for name, t in inclusive.most_common(args.top):
        print("  %7.1f ms %5.1f %%  %s" % (t, 100 * t / max(total, 1e-9), name[:150]))
    print("slowest frames:")
    for dur, stacks, deltas in sorted(slow, key=lambda f: -f[0])[:15]:
        leaf = collections.Counter()
        for st, dt in zip(stacks, deltas):
            # The deepest named game or platform function under the frame.
            pick = next((n for n in reversed(st) if "::" in n), st[-1] if st else "?")
            leaf[pick] += dt
        print("  %.1f ms: " % dur + "; ".join("%s %.1f" % (n[:70], t)
                                            for n, t in leaf.most_common(5)))


if __name__ == "__main__":
    main()
