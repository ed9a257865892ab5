#!/usr/bin/env python3
"""Draws the pictures and writes the sources of levels 41 and on, from the scene descriptions in
tools/content/levelart/ (levels 1-40 are drawn by hand in content/art/levels/).

Each level is a background, the subject's back and front layers and the part the player traces
(drawn between them): the start picture leaves the part out, the success picture adds it, so the
two differ only by the missing shape. An animated level also gets a scene picture (the
background) and the subject alone, before and after, in the subject's own frame.

Standard library only and deterministic. Run it, then tools/content/gen_levels.py.

Usage:  python3 tools/content/draw_levels.py [--content DIR]
Writes  art/levels/<id>_first.svg, <id>_success.svg (+ <id>_scene, <id>_obj, <id>_obj_done)
        levels/src/<id>.json, levels/order_c.json (play order from level 41)
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levelart import kit, block1, block2, block3, block4  # noqa: E402

BLOCKS = [block1, block2, block3, block4]


def difficulty(n_points):
    return 1 if n_points <= 3 else min(5, n_points - 2)


def animation(level_id, kind, frame):
    """The animation object of a win: the subject swaps to its finished picture and moves."""
    scene = f"art/levels/{level_id}_scene.svg"
    obj = f"art/levels/{level_id}_obj.svg"
    done = f"art/levels/{level_id}_obj_done.svg"
    swap = {"target": "obj", "property": "sprite", "keys": [[0.0, done]]}
    win = {"length": 0.3, "loop": False, "tracks": [
        swap, {"target": "obj", "property": "scale", "keys": [[0.0, [1, 1]], [0.12, [1.1, 1.1]], [0.3, [1, 1]]]}]}
    loops = {
        "bounce": (1.2, "position", [[0.0, [0, 0]], [0.3, [0, -46]], [0.6, [0, 0]], [1.2, [0, 0]]]),
        "wobble": (1.6, "rotation", [[0.0, 0], [0.2, -8], [0.4, 8], [0.6, -5], [0.8, 0], [1.6, 0]]),
        "spin": (2.0, "rotation", [[0.0, 0], [2.0, 360]]),
        "float": (2.4, "position", [[0.0, [0, 0]], [1.2, [0, -40]], [2.4, [0, 0]]]),
        "pulse": (0.9, "scale", [[0.0, [1, 1]], [0.3, [1.1, 1.1]], [0.6, [1, 1]], [0.9, [1, 1]]]),
        "sway": (1.8, "position", [[0.0, [0, 0]], [0.45, [-30, -6]], [1.35, [30, -6]], [1.8, [0, 0]]]),
    }
    length, prop, keys = loops[kind]
    return {
        "parts": [
            {"name": "scene", "svg": scene, "frame": [0, 0, 1000, 1000], "order": 0},
            {"name": "obj", "svg": obj, "frame": list(frame), "order": 1},
        ],
        "states": {
            "Win": win,
            "WinAnimation": {"length": length, "loop": True, "tracks": [
                swap, {"target": "obj", "property": prop, "keys": keys}]},
        },
    }


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as fh:
            old = fh.read()
    if old != text:
        with open(path, "w", encoding="utf-8", newline="\n") as fh:
            fh.write(text)


# Levels whose picture carries an erase layer over the part where the shape goes.
ERASE = {"mitten": "frost", "mushroom": "leaves"}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "..", "content")))
    args = ap.parse_args()
    content = args.content
    order = []

    def level(level_id, title, waypoints, bg, back, part, front, icon, anim=None, walls=None):
        if level_id in order:
            raise SystemExit(f"draw_levels: '{level_id}' is drawn twice")
        order.append(level_id)
        art = os.path.join(content, "art", "levels")
        write(os.path.join(art, f"{level_id}_first.svg"), kit.document(bg + back + front))
        write(os.path.join(art, f"{level_id}_success.svg"), kit.document(bg + back + part + front))
        src = {"id": level_id, "title": title, "difficulty": difficulty(len(waypoints)),
               "first": f"art/levels/{level_id}_first.svg",
               "success": f"art/levels/{level_id}_success.svg",
               "waypoints": [list(p) for p in waypoints], "iconSuccess": list(icon)}
        if walls is not None:
            src["wallDistance"] = walls
        if level_id in ERASE:
            src["erase"] = {"kind": ERASE[level_id]}
        src["animation"] = None
        if anim:
            kind, frame = anim
            write(os.path.join(art, f"{level_id}_scene.svg"), kit.document(bg))
            write(os.path.join(art, f"{level_id}_obj.svg"), kit.document(back + front, frame))
            write(os.path.join(art, f"{level_id}_obj_done.svg"), kit.document(back + part + front, frame))
            src["animation"] = animation(level_id, kind, frame)
        write(os.path.join(content, "levels", "src", f"{level_id}.json"),
              json.dumps(src, indent=2) + "\n")

    for block in BLOCKS:
        block.levels(level)
    write(os.path.join(content, "levels", "order_c.json"), json.dumps(order, indent=0).replace("\n", " ") + "\n")
    print(f"{len(order)} levels drawn")
    return 0


if __name__ == "__main__":
    sys.exit(main())
