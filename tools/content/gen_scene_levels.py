#!/usr/bin/env python3
"""Makes the scene-level chain ("Night sky"): one template per constellation, its two pictures,
the sky, the decorations and the running astronaut's frames.

Standard library only and deterministic: the outputs are committed, a diff shows what changed.

Usage:  python3 tools/content/gen_scene_levels.py [--content DIR]     (default: content/)

Writes  templates/SceneLevels/Level1..N.json
        art/scenes/*.svg
"""

import argparse
import json
import math
import os

INK, CORAL, TEAL, SUN, WHITE = "#24304A", "#FF6B5A", "#2BB3A6", "#FFC83D", "#FFFFFF"
NIGHT_TOP, NIGHT_LOW, HILL = "#1B2540", "#33406B", "#24304A"
STARLIGHT, CHALK = "#FFE9A8", "#C9D3F0"

# The level pictures cover 6 x 8 world units centred on the origin, 100 pixels a unit.
PIC_W, PIC_H, PPU = 6.0, 8.0, 100

# Each constellation: a name, its stars in stroke order (world units), planets to keep off
# (centre, radius), and whether the picture closes the figure. Difficulty grows: more stars, planets nearer the path, orders that are
# not the obvious one around the figure.
LEVELS = [
    ("The Arrow", [(-1.6, -1.2), (0.0, 0.4), (1.6, 2.0)],
     [((1.4, -0.8), 0.55)]),
    ("The Kite", [(0.0, 2.2), (1.3, 0.6), (0.0, -1.6), (-1.3, 0.6)],
     [((0.0, 0.4), 0.4)], True),
    ("The House", [(-1.4, -1.6), (-1.4, 0.6), (0.0, 2.0), (1.4, 0.6), (1.4, -1.6)],
     [((0.0, -0.6), 0.55)], True),
    ("The Crown", [(-1.8, -0.8), (-1.6, 1.4), (-0.7, 0.2), (0.0, 1.8), (0.7, 0.2), (1.6, 1.4),
                   (1.8, -0.8)],
     [((0.0, -1.9), 0.5), ((-0.1, 0.7), 0.28)]),
    ("The Lightning", [(0.9, 2.4), (-0.6, 0.5), (0.5, 0.3), (-0.9, -1.9)],
     [((-1.3, 1.6), 0.5), ((1.3, -1.0), 0.55)]),
    ("The Fish", [(-2.0, 1.0), (-1.2, 0.0), (-2.0, -1.0), (0.2, 0.9), (1.8, 0.0), (0.2, -0.9)],
     [((0.3, 0.0), 0.35), ((-2.0, 2.3), 0.45)]),
    ("The Swan", [(-1.8, -1.4), (0.6, -1.6), (1.6, -0.8), (0.6, -0.3), (0.9, 1.4), (0.3, 2.3),
                  (-0.3, 1.9)],
     [((-0.6, 0.5), 0.6), ((1.9, 1.0), 0.35)]),
    ("The Ladle", [(-1.9, 1.6), (-1.1, 1.2), (-0.4, 0.6), (0.4, 0.5), (0.5, -0.6), (1.8, -0.7),
                   (1.9, 0.5)],
     [((1.15, -0.05), 0.3), ((-1.5, -1.2), 0.6), ((-0.2, 1.7), 0.35)]),
    ("The Boat", [(-1.9, 0.0), (-1.2, -1.2), (1.2, -1.2), (1.9, 0.0), (0.2, 0.3), (0.2, 2.3),
                  (-1.1, 0.6)],
     [((0.0, -0.45), 0.35), ((1.5, 1.6), 0.45), ((-1.5, 1.9), 0.4)]),
    ("The Cat", [(-1.2, -1.8), (-1.3, 0.6), (-1.0, 1.9), (-0.3, 1.1), (0.5, 1.1), (1.1, 1.9),
                 (1.3, 0.6), (1.2, -1.8)],
     [((0.05, -0.4), 0.5), ((0.1, 2.3), 0.3), ((-2.1, -0.6), 0.3)]),
]

WAYPOINT_RADIUS = 0.3
# A planet's forbidden box is the square inside its circle: grazing the rim is forgiven.
INSIDE_SQUARE = 1.4


def num(v):
    r = round(float(v), 4)
    return int(r) if r == int(r) else r


def px(p):
    """World point -> picture pixel (y down)."""
    return ((p[0] + PIC_W / 2) * PPU, (PIC_H / 2 - p[1]) * PPU)


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


def star_path(cx, cy, r_out, r_in, points=5, turn=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(turn + i * 180 / points)
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return "M" + " L".join(pts) + " Z"


def sky():
    w, h = 1200, 1200  # 12 x 12 units: covers every portrait and landscape screen
    body = [f'<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{NIGHT_TOP}"/><stop offset="1" stop-color="{NIGHT_LOW}"/>'
            f'</linearGradient></defs>', f'<rect width="{w}" height="{h}" fill="url(#g)"/>']
    # Fixed little stars: a deterministic scatter.
    seed = 7
    for i in range(90):
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        x = seed % w
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        y = seed % (h - 260)
        r = 1.5 + (i % 4) * 0.8
        body.append(f'<circle cx="{x}" cy="{y}" r="{r:.1f}" fill="{CHALK}" opacity="0.55"/>')
    # The hill the astronaut runs on (its top near world y -4.45).
    body.append(f'<path d="M0 1030 Q300 1010 600 1040 T1200 1025 V1200 H0 Z" fill="{HILL}"/>')
    body.append(f'<path d="M0 1030 Q300 1010 600 1040 T1200 1025" fill="none" stroke="{TEAL}" '
                f'stroke-width="6" opacity="0.5"/>')
    return svg(w, h, "\n".join(body))


def planet(r_units, hue):
    s = int(r_units * 2 * PPU + 24)
    c, r = s / 2, r_units * PPU
    return svg(s, s, "\n".join([
        f'<circle cx="{c}" cy="{c}" r="{r:.1f}" fill="{hue}" stroke="{INK}" stroke-width="8"/>',
        f'<path d="M{c - r * 0.7:.1f} {c - r * 0.1:.1f} Q{c} {c + r * 0.25:.1f} {c + r * 0.7:.1f} '
        f'{c - r * 0.1:.1f}" fill="none" stroke="{INK}" stroke-width="6" opacity="0.35"/>',
        f'<circle cx="{c - r * 0.35:.1f}" cy="{c - r * 0.4:.1f}" r="{r * 0.16:.1f}" fill="{WHITE}" '
        f'opacity="0.5"/>',
    ]))


def level_pictures(name, stars, closed):
    pts = [px(p) for p in stars]
    if closed:
        pts.append(pts[0])  # the picture closes the figure; the stroke need not
    line = " ".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    w, h = int(PIC_W * PPU), int(PIC_H * PPU)
    # While playing: the figure as a faint chalk sketch with gaps, no stars marked.
    first = [f'<polyline points="{line}" fill="none" stroke="{CHALK}" stroke-width="7" '
             f'stroke-dasharray="4 26" stroke-linecap="round" stroke-linejoin="round" opacity="0.7"/>']
    # Won: the figure in starlight, every star lit.
    second = [f'<polyline points="{line}" fill="none" stroke="{SUN}" stroke-width="18" '
              f'stroke-linecap="round" stroke-linejoin="round" opacity="0.25"/>',
              f'<polyline points="{line}" fill="none" stroke="{STARLIGHT}" stroke-width="7" '
              f'stroke-linecap="round" stroke-linejoin="round"/>']
    for x, y in pts[:len(stars)]:
        second.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="26" fill="{SUN}" opacity="0.25"/>')
        second.append(f'<path d="{star_path(x, y, 22, 9)}" fill="{SUN}" stroke="{INK}" '
                      f'stroke-width="4" stroke-linejoin="round"/>')
    return svg(w, h, "\n".join(first)), svg(w, h, "\n".join(second))


def spin_star():
    return svg(120, 120, f'<path d="{star_path(60, 60, 54, 22)}" fill="{SUN}" stroke="{INK}" '
                         f'stroke-width="7" stroke-linejoin="round"/>')


def waypoint():
    return svg(120, 120, "\n".join([
        f'<circle cx="60" cy="60" r="50" fill="{SUN}" opacity="0.3"/>',
        f'<path d="{star_path(60, 60, 40, 16)}" fill="{STARLIGHT}" stroke="{INK}" stroke-width="6" '
        f'stroke-linejoin="round"/>']))


def astronaut(frame):
    """One frame of the astronaut, 200 x 240, feet at the bottom centre."""
    legs = {
        "run1": ("M82 170 L64 222", "M118 170 L136 214"),
        "run2": ("M90 170 L100 224", "M110 170 L96 224"),
        "idle": ("M86 170 L84 224", "M114 170 L116 224"),
        "hand1": ("M86 170 L84 224", "M114 170 L116 224"),
        "hand2": ("M86 170 L84 224", "M114 170 L116 224"),
        "die": ("M86 170 L70 220", "M114 170 L132 220"),
    }[frame]
    arm = {
        "run1": "M138 118 L160 150", "run2": "M138 118 L150 158", "idle": "M138 118 L146 160",
        "hand1": "M138 112 L168 70", "hand2": "M138 112 L178 84", "die": "M138 118 L170 100",
    }[frame]
    eyes = (f'<path d="M88 74 l14 14 M102 74 l-14 14 M112 74 l14 14 M126 74 l-14 14" '
            f'stroke="{INK}" stroke-width="6"/>' if frame == "die" else
            f'<circle cx="96" cy="82" r="6" fill="{INK}"/><circle cx="120" cy="82" r="6" fill="{INK}"/>')
    parts = [
        f'<ellipse cx="100" cy="228" rx="56" ry="8" fill="{INK}" opacity="0.25"/>',
        f'<g stroke="{INK}" stroke-width="16" stroke-linecap="round" fill="none">'
        f'<path d="{legs[0]}"/><path d="{legs[1]}"/><path d="{arm}"/><path d="M62 118 L44 152"/></g>',
        f'<rect x="40" y="96" width="30" height="64" rx="10" fill="{TEAL}" stroke="{INK}" stroke-width="6"/>',
        f'<rect x="60" y="40" width="84" height="138" rx="40" fill="{WHITE}" stroke="{INK}" stroke-width="7"/>',
        f'<rect x="78" y="60" width="60" height="44" rx="20" fill="{CHALK}" stroke="{INK}" stroke-width="6"/>',
        eyes,
        f'<rect x="84" y="124" width="36" height="22" rx="6" fill="{CORAL}" stroke="{INK}" stroke-width="5"/>',
        f'<path d="M102 40 V22" stroke="{INK}" stroke-width="6"/><circle cx="102" cy="18" r="8" fill="{SUN}" '
        f'stroke="{INK}" stroke-width="5"/>',
    ]
    return svg(200, 240, "\n".join(parts))


def night_icon():
    return svg(120, 120, "\n".join([
        f'<circle cx="60" cy="60" r="54" fill="{NIGHT_TOP}" stroke="{INK}" stroke-width="7"/>',
        f'<path d="M70 28 A34 34 0 1 0 92 78 A26 26 0 1 1 70 28 Z" fill="{SUN}" stroke="{INK}" '
        f'stroke-width="5" stroke-linejoin="round"/>',
        f'<path d="{star_path(38, 44, 10, 4)}" fill="{STARLIGHT}"/>',
        f'<path d="{star_path(50, 86, 7, 3)}" fill="{STARLIGHT}"/>']))


def sprite(path, size, order, enabled=True):
    c = {"type": "SpriteRenderer", "sprite": path, "size": [num(size[0]), num(size[1])], "order": order}
    if not enabled:
        c["enabled"] = False
    return c


def character():
    def frames(*names, length=0.3, loop=True):
        step = length / len(names)
        return {"length": length, "loop": loop, "tracks": [
            {"target": "art", "property": "sprite",
             "keys": [[num(i * step), f"art/scenes/astro_{n}.svg"] for i, n in enumerate(names)]}]}
    die = {"length": 0.5, "loop": False, "tracks": [
        {"target": "art", "property": "sprite", "keys": [[0, "art/scenes/astro_die.svg"]]},
        {"target": "art", "property": "rotation", "keys": [[0, 0], [0.35, 85], [0.5, 90]]},
        {"target": "art", "property": "position", "keys": [[0, [0, 0.6]], [0.5, [0, 0.25]]]}]}
    return {
        "name": "astronaut",
        "tag": "Imposter",
        "position": [4, -4.2],
        "scale": [0.6, 0.6],
        "components": [
            {"type": "ImposterControl", "state": 0, "speed": 0.045},
            {"type": "Animator", "defaultState": "Idle", "states": {
                "Run": frames("run1", "run2"),
                "Idle": frames("idle", length=1),
                "Hand": frames("hand1", "hand2", length=0.5),
                "Die": die}},
            {"type": "BoxCollider2D", "size": [1.4, 1.6], "offset": [0, 0.6]},
        ],
        "children": [{"name": "art", "position": [0, 0.6],
                      "components": [sprite("art/scenes/astro_idle.svg", (1.4, 1.68), 20)]}],
    }


def template(n, name, stars, planets):
    children = [
        {"name": "first", "components": [sprite(f"art/scenes/level{n}_first.svg", (PIC_W, PIC_H), 0)]},
        {"name": "second", "active": False,
         "components": [sprite(f"art/scenes/level{n}_second.svg", (PIC_W, PIC_H), 0)]},
    ]
    points = []
    for i, p in enumerate(stars):
        points.append({"name": f"star{i}", "position": [num(p[0]), num(p[1])], "components": [
            {"type": "onlineornot"},
            {"type": "CircleCollider2D", "radius": WAYPOINT_RADIUS},
            sprite("art/scenes/waypoint.svg", (0.6, 0.6), 10)]})
    children.append({"name": "points", "children": points})
    forbidden = []
    hues = [CORAL, TEAL, "#9B7BD8"]
    for i, (c, r) in enumerate(planets):
        side = r * INSIDE_SQUARE
        forbidden.append({"name": f"planet{i}", "position": [num(c[0]), num(c[1])], "components": [
            {"type": "wrongdrawing"},
            {"type": "BoxCollider2D", "size": [num(side), num(side)]},
            sprite(f"art/scenes/planet{i % 3}.svg", (2 * r + 0.24, 2 * r + 0.24), 5)]})
        hues.append(hues.pop(0))
    children.append({"name": "planets", "children": forbidden})
    # Spinning stars at the corners of the sky, hidden until the win.
    stars_fx = [{"name": f"spin{i}", "position": [num(x), num(y)], "scale": [s, s],
                 "components": [{"type": "Rotate"}, sprite("art/scenes/spin_star.svg", (0.7, 0.7), 15)]}
                for i, (x, y, s) in enumerate([(-2.2, 3.4, 1), (2.2, 3.0, 0.8), (-2.0, -3.0, 0.7),
                                                (2.1, -2.7, 1)])]
    children.append({"name": "stars", "active": False, "children": stars_fx})
    children.append({"name": "checker", "components": [
        {"type": "checker", "totalpoint": len(stars), "first": "@first", "second": "@second",
         "stars": "@stars"},
        {"type": "hint", "points": [f"@points/star{i}" for i in range(len(stars))]}]})
    children.append(character())
    children.append({"name": "tapper", "components": [{"type": "RaycastClick"},
                     {"type": "ImposterSpawner", "target": "@astronaut", "delay": 1.5 + n % 3}]})
    return {"name": f"Level{n}", "title": name, "children": children}


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", default=os.path.join(os.path.dirname(__file__), "..", "..", "content"))
    args = ap.parse_args()
    root = os.path.normpath(args.content)
    art = os.path.join(root, "art", "scenes")
    write(os.path.join(art, "sky.svg"), sky())
    write(os.path.join(art, "spin_star.svg"), spin_star())
    write(os.path.join(art, "waypoint.svg"), waypoint())
    for i, hue in enumerate([CORAL, TEAL, "#9B7BD8"]):
        write(os.path.join(art, f"planet{i}.svg"), planet(0.5, hue))
    for frame in ["run1", "run2", "idle", "hand1", "hand2", "die"]:
        write(os.path.join(art, f"astro_{frame}.svg"), astronaut(frame))
    write(os.path.join(root, "art", "ui", "icon_night.svg"), night_icon())
    folder = os.path.join(root, "templates", "SceneLevels")
    os.makedirs(folder, exist_ok=True)
    for f in os.listdir(folder):
        if f.endswith(".json"):
            os.remove(os.path.join(folder, f))
    for n, level in enumerate(LEVELS, start=1):
        name, stars, planets = level[:3]
        closed = len(level) > 3 and level[3]
        first, second = level_pictures(name, stars, closed)
        write(os.path.join(art, f"level{n}_first.svg"), first)
        write(os.path.join(art, f"level{n}_second.svg"), second)
        write(os.path.join(folder, f"Level{n}.json"),
              json.dumps(template(n, name, stars, planets), indent=1) + "\n")
    print(f"wrote {len(LEVELS)} scene levels")


if __name__ == "__main__":
    main()
