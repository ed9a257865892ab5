#!/usr/bin/env python3
"""Contact sheets of every level's start and success pictures, in play order, for a look at the
whole game at once. Needs rsvg-convert (librsvg2-bin) and montage (imagemagick); not used by tests.

Usage:  python3 tools/content/contact_sheets.py OUTDIR [--content DIR] [--levels 1-120]
Writes  OUTDIR/first_<a>-<b>.png and OUTDIR/success_<a>-<b>.png, 40 levels a sheet, each picture
        on the paper colour with its level number and id.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

PAPER = "#FFF6E6"


def play_order(content):
    ids = []
    for name in sorted(os.listdir(os.path.join(content, "levels"))):
        if name.startswith("order_") and name.endswith(".json"):
            with open(os.path.join(content, "levels", name), encoding="utf-8") as f:
                ids += json.load(f)
    return ids


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "..", "content")))
    ap.add_argument("--levels", default="")
    ap.add_argument("--ids", default="", help="comma-separated ids instead of the play order")
    ap.add_argument("--size", type=int, default=200)
    ap.add_argument("--per-sheet", type=int, default=40)
    args = ap.parse_args()
    ids = play_order(args.content)
    numbered = list(enumerate(ids, start=1))
    if args.ids:
        want = args.ids.split(",")
        numbered = [(n, i) for n, i in numbered if i in want]
    elif args.levels:
        a, b = (int(x) for x in args.levels.split("-"))
        numbered = [(n, i) for n, i in numbered if a <= n <= b]
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for kind in ("first", "success"):
            for start in range(0, len(numbered), args.per_sheet):
                chunk = numbered[start:start + args.per_sheet]
                tiles = []
                for n, level_id in chunk:
                    with open(os.path.join(args.content, "levels", "src", level_id + ".json"),
                              encoding="utf-8") as f:
                        src = json.load(f)
                    png = os.path.join(tmp, f"{kind}_{n}.png")
                    subprocess.run(["rsvg-convert", "-w", str(args.size), "-h", str(args.size),
                                    "-b", PAPER, "-o", png,
                                    os.path.join(args.content, src[kind])], check=True)
                    tiles += ["-label", f"{n} {level_id}", png]
                sheet = os.path.join(args.out, f"{kind}_{chunk[0][0]}-{chunk[-1][0]}.png")
                subprocess.run(["montage", *tiles, "-tile", "8x", "-geometry",
                                f"{args.size}x{args.size}+4+4", "-background", "#E8DCC0",
                                "-pointsize", "14", sheet], check=True)
                print(sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main())
