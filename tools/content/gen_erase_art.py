#!/usr/bin/env python3
"""Draws the erase layers' pictures: fog, frost, sand, snow and leaves that a finger rubs away.

Standard library only and deterministic. Usage: python3 tools/content/gen_erase_art.py [--content DIR]
Writes art/levels/erase_<kind>.svg, 1000 x 1000 like the level pictures.
"""
import argparse
import math
import os

INK = "#24304A"


def rng(seed):
    while True:
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        yield seed / 2 ** 31


def scatter(r, count, area, size):
    """Yields count (x, y, size) draws from r: a point inside area (x0, y0, x1, y1), a size in
    [lo, hi). Lazily, so the caller may draw more from r between two of them."""
    x0, y0, x1, y1 = area
    lo, hi = size
    for _ in range(count):
        x = x0 + next(r) * (x1 - x0)
        y = y0 + next(r) * (y1 - y0)
        yield x, y, lo + next(r) * (hi - lo)


def backing(rx, fill):
    """The layer's rounded square, as large as every level picture's frame."""
    return f'<rect x="60" y="60" width="880" height="880" rx="{rx}" fill="{fill}"/>'


def blobs(seed, count, colour, rmin, rmax, opacity, area=(0, 0, 1000, 1000)):
    return [f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{rad:.0f}" fill="{colour}" opacity="{opacity}"/>'
            for x, y, rad in scatter(rng(seed), count, area, (rmin, rmax))]


def fog():
    return [backing(120, "#E9EEF5")] + blobs(3, 40, "#FFFFFF", 60, 150, 0.8, (60, 60, 940, 940)) + \
        blobs(5, 14, "#CBD4E2", 40, 90, 0.6, (100, 100, 900, 900))


def frost():
    body = [backing(60, "#D6F0FA")]
    for cx, cy, s in scatter(rng(11), 26, (100, 100, 900, 900), (30, 80)):
        arms = " ".join(f"M{cx:.0f} {cy:.0f} l{s * math.cos(a):.0f} {s * math.sin(a):.0f}"
                        for a in [i * math.pi / 3 for i in range(6)])
        body.append(f'<path d="{arms}" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>')
    return body


def sand():
    body = [backing(90, "#F2D9A6")]
    for i in range(7):
        y = 140 + i * 115
        body.append(f'<path d="M80 {y} q230 -60 460 0 t380 0" fill="none" stroke="#DDBB7C" '
                    f'stroke-width="14" stroke-linecap="round"/>')
    body += blobs(17, 60, "#C9A064", 4, 9, 0.8, (90, 90, 910, 910))
    return body


def snow():
    return [backing(140, "#FFFFFF")] + blobs(23, 30, "#EAF1FA", 50, 120, 0.9, (80, 80, 920, 920)) + \
        blobs(29, 50, "#D2DEEE", 6, 12, 1, (80, 80, 920, 920))


def leaves():
    body = [backing(100, "#8FCB7A")]
    r = rng(31)
    for x, y, a in scatter(r, 70, (90, 90, 910, 910), (0, 180)):
        hue = ["#5FAE58", "#7CC36A", "#A6D98F", "#4E9A4E"][int(next(r) * 4)]
        body.append(f'<g transform="rotate({a:.0f} {x:.0f} {y:.0f})"><ellipse cx="{x:.0f}" cy="{y:.0f}" '
                    f'rx="46" ry="20" fill="{hue}" stroke="{INK}" stroke-width="4"/></g>')
    return body


KINDS = {"fog": fog, "frost": frost, "sand": sand, "snow": snow, "leaves": leaves}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", default=os.path.join(os.path.dirname(__file__), "..", "..", "content"))
    args = ap.parse_args()
    folder = os.path.join(os.path.normpath(args.content), "art", "levels")
    os.makedirs(folder, exist_ok=True)
    for name, draw in KINDS.items():
        body = "\n".join(draw())
        with open(os.path.join(folder, f"erase_{name}.svg"), "w", encoding="utf-8") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000" '
                    f'viewBox="0 0 1000 1000">\n{body}\n</svg>\n')
    print(f"wrote {len(KINDS)} erase layers")


if __name__ == "__main__":
    main()
