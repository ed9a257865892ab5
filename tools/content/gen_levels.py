#!/usr/bin/env python3
"""Turns the level sources into the engine's level templates, plus the waypoint and stroke
templates the play scene instantiates.

Standard library only and deterministic: the same sources always give the same bytes, so the
outputs are committed and a diff shows exactly what a source change did.

Usage:  python3 tools/content/gen_levels.py [--content DIR]      (default: content/)

Reads   levels/order_a.json, order_b.json, order_c.json (level ids in play order: 1-20, 21-40, 41-120)
        levels/src/<id>.json                       (one source per shape, see docs/content.md)
Writes  templates/10Level5/Level1..11.json         order_a[0..10], the set a fresh install plays
        templates/10Level0..4/Level1..11.json      the same shapes, levels 4..11 in other orders
        templates/NewLevel/Level12..120.json       order_a[11..19] + order_b + order_c
        templates/Prefabs/Point.json, Line.json    the waypoint and the stroke

Level files in those folders that this run did not write are removed, so a level whose source
went away does not linger as a stale template. Problems are printed as "FILE: FIELD: problem";
the run still writes every level it can and exits with status 1 when any level is missing or
broken (the validator, quillora-levels, then names the missing templates too).
"""

import argparse
import json
import os
import re
import sys

# The 1000 x 1000 picture frame is shown 5.2 world units wide, centred at world (0, 0.1).
FRAME_UNITS = 5.2
UNIT = FRAME_UNITS / 1000.0
PICTURE_CENTRE = (0, 0.1)
# The band just above the picture's frame: no level draws there, and the win message sits above
# it. Sources may name another area; it may reach this far out of the frame.
DEFAULT_CONFETTI = [40, -120, 960, -20]
CONFETTI_REACH = 200
WALL_FAR = 20  # the game moves the walls at level start; until then they sit far away

FIRST_SET_SIZE = 11  # "10LevelN" sets hold levels 1..11
TUTORIAL_LEVELS = 3  # levels 1..3 keep their place in every set
LEVEL_COUNT = 120
ORDER_FILES = (("order_a.json", 20), ("order_b.json", 20), ("order_c.json", 80))
WALL_DISTANCE = 1.8  # the game's default gap between the waypoints' box and the walls
WALL_DISTANCE_RANGE = (0.8, 1.8)

SOURCE_AREA = (80, 920)
MIN_WAYPOINTS, MAX_WAYPOINTS = 2, 9
MIN_SPACING = 110


class Problems:
    def __init__(self):
        self.errors = []
        self.warnings = []

    def error(self, file, field, what):
        self.errors.append(f"{file}: {field}: {what}" if field else f"{file}: {what}")

    def warn(self, file, field, what):
        self.warnings.append(f"{file}: {field}: {what}" if field else f"{file}: {what}")


def num(v):
    """Rounds to 4 decimals and drops a needless '.0', so output is stable and readable."""
    r = round(float(v), 4)
    if r == 0:
        return 0
    return int(r) if r == int(r) else r


def svg_to_local(x, y):
    """Picture SVG coordinates (y down) -> world units relative to the template root (y up)."""
    return [num(x * UNIT - FRAME_UNITS / 2 + PICTURE_CENTRE[0]),
            num(FRAME_UNITS / 2 + PICTURE_CENTRE[1] - y * UNIT)]


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def is_point(v):
    return (isinstance(v, list) and len(v) == 2
            and all(isinstance(c, (int, float)) and not isinstance(c, bool) for c in v))


# --- source reading ------------------------------------------------------------------------------

def read_source(content, level_id, problems):
    """Returns the checked source, or None (with errors recorded) when it cannot be used."""
    rel = f"levels/src/{level_id}.json"
    path = os.path.join(content, rel)
    if not os.path.isfile(path):
        problems.error(rel, "", "no source for this level id")
        return None
    try:
        with open(path, encoding="utf-8") as f:
            src = json.load(f)
    except (OSError, ValueError) as e:
        problems.error(rel, "", f"not valid JSON: {e}")
        return None
    before = len(problems.errors)

    def need_file(field, value):
        if not isinstance(value, str) or not value:
            problems.error(rel, field, "expected a content path")
        elif not os.path.isfile(os.path.join(content, value)):
            problems.error(rel, field, f"no file '{value}' under the content folder")

    if src.get("id") != level_id:
        problems.error(rel, "id", f"expected \"{level_id}\" (the file name), found {src.get('id')!r}")
    need_file("first", src.get("first"))
    need_file("success", src.get("success"))

    wps = src.get("waypoints")
    if not isinstance(wps, list) or not all(is_point(p) for p in wps):
        problems.error(rel, "waypoints", "expected a list of [x, y] numbers")
    else:
        if not MIN_WAYPOINTS <= len(wps) <= MAX_WAYPOINTS:
            problems.error(rel, "waypoints",
                           f"{len(wps)} points; a level has {MIN_WAYPOINTS} to {MAX_WAYPOINTS}")
        lo, hi = SOURCE_AREA
        for i, (x, y) in enumerate(wps):
            if not (lo <= x <= hi and lo <= y <= hi):
                problems.error(rel, f"waypoints[{i}]", f"({x}, {y}) lies outside {lo}..{hi}")
        for i in range(len(wps)):
            for j in range(i + 1, len(wps)):
                d = ((wps[i][0] - wps[j][0]) ** 2 + (wps[i][1] - wps[j][1]) ** 2) ** 0.5
                if d < MIN_SPACING:
                    problems.warn(rel, f"waypoints[{i}], waypoints[{j}]",
                                  f"only {d:.0f} units apart (keep {MIN_SPACING})")
    wd = src.get("wallDistance", WALL_DISTANCE)
    if not isinstance(wd, (int, float)) or isinstance(wd, bool) or \
            not WALL_DISTANCE_RANGE[0] <= wd <= WALL_DISTANCE_RANGE[1]:
        problems.error(rel, "wallDistance", f"expected a number in {WALL_DISTANCE_RANGE[0]}.."
                       f"{WALL_DISTANCE_RANGE[1]} (world units)")
    if not is_point(src.get("iconSuccess")):
        problems.error(rel, "iconSuccess", "expected [x, y] numbers")
    area = src.get("confetti", DEFAULT_CONFETTI)
    if not (isinstance(area, list) and len(area) == 4 and all(is_number(v) for v in area)
            and -CONFETTI_REACH <= area[0] < area[2] <= 1000 + CONFETTI_REACH
            and -CONFETTI_REACH <= area[1] < area[3] <= 1000 + CONFETTI_REACH):
        problems.error(rel, "confetti", f"expected [x0, y0, x1, y1] with x0 < x1 and y0 < y1, at "
                       f"most {CONFETTI_REACH} units outside the picture")

    erase = src.get("erase")
    if erase is not None:
        if not isinstance(erase, dict) or erase.get("kind") not in ERASE_KINDS:
            problems.error(rel, "erase.kind", f"expected one of {', '.join(ERASE_KINDS)}")
        elif not isinstance(erase.get("erSize", ERASE_BRUSH), int) or \
                not 8 <= erase.get("erSize", ERASE_BRUSH) <= 80:
            problems.error(rel, "erase.erSize", "expected a brush of 8 to 80 pixels")
        else:
            need_file("erase.kind", f"art/levels/erase_{erase['kind']}.svg")

    anim = src.get("animation")
    if anim is not None:
        check_animation(content, rel, anim, problems, need_file)
    return src if len(problems.errors) == before else None


def check_animation(content, rel, anim, problems, need_file):
    if not isinstance(anim, dict):
        problems.error(rel, "animation", "expected an object or null")
        return
    parts = anim.get("parts")
    names = set()
    if not isinstance(parts, list) or not parts:
        problems.error(rel, "animation.parts", "expected a non-empty list")
    else:
        for i, p in enumerate(parts):
            at = f"animation.parts[{i}]"
            if not isinstance(p, dict) or not isinstance(p.get("name"), str) or not p["name"]:
                problems.error(rel, at + ".name", "expected a text")
                continue
            if p["name"] in names or "/" in p["name"]:
                problems.error(rel, at + ".name", f"'{p['name']}' is repeated or holds a '/'")
            names.add(p["name"])
            need_file(at + ".svg", p.get("svg"))
            fr = p.get("frame")
            if (not isinstance(fr, list) or len(fr) != 4
                    or not all(isinstance(c, (int, float)) for c in fr)
                    or fr[2] <= fr[0] or fr[3] <= fr[1]):
                problems.error(rel, at + ".frame", "expected [x0, y0, x1, y1] with x1 > x0, y1 > y0")
            if not isinstance(p.get("order", 0), int):
                problems.error(rel, at + ".order", "expected an integer")
            if not isinstance(p.get("hidden", False), bool):
                problems.error(rel, at + ".hidden", "expected true or false")
    states = anim.get("states")
    if not isinstance(states, dict) or set(states) != {"Win", "WinAnimation"}:
        problems.error(rel, "animation.states", "expected exactly the states Win and WinAnimation")
        return
    for sname, st in states.items():
        at = f"animation.states.{sname}"
        if not isinstance(st, dict) or not isinstance(st.get("length"), (int, float)):
            problems.error(rel, at + ".length", "expected a number")
            continue
        for ti, tr in enumerate(st.get("tracks", [])):
            tat = f"{at}.tracks[{ti}]"
            target = tr.get("target", "")
            if target != "" and target not in names:
                problems.error(rel, tat + ".target", f"no part named '{target}'")
            prop = tr.get("property")
            if prop not in ("position", "scale", "rotation", "alpha", "sprite", "active"):
                problems.error(rel, tat + ".property", f"unknown property {prop!r}")
                continue
            keys = tr.get("keys")
            if not isinstance(keys, list):
                problems.error(rel, tat + ".keys", "expected a list of [time, value]")
                continue
            last = None
            for ki, k in enumerate(keys):
                kat = f"{tat}.keys[{ki}]"
                if not isinstance(k, list) or len(k) != 2 or not isinstance(k[0], (int, float)):
                    problems.error(rel, kat, "expected [time, value]")
                    continue
                if last is not None and k[0] < last:
                    problems.error(rel, kat, "keys must be in time order")
                last = k[0]
                v = k[1]
                ok = {"position": is_point(v), "scale": is_point(v),
                      "rotation": isinstance(v, (int, float)) and not isinstance(v, bool),
                      "alpha": isinstance(v, (int, float)) and not isinstance(v, bool),
                      "sprite": isinstance(v, str), "active": isinstance(v, bool)}[prop]
                if not ok:
                    problems.error(rel, kat, f"bad value {v!r} for {prop}")
                elif prop == "sprite":
                    need_file(kat, v)


# --- template building ---------------------------------------------------------------------------

# Erase layers: a picture over the part of the level where the shape goes, rubbed away under the
# finger (DrawLines) and back at the release. It hangs under "first", so the win takes it away.
ERASE_KINDS = ("fog", "frost", "sand", "snow", "leaves")
ERASE_BRUSH = 26  # texture pixels (100 a world unit)
ERASE_MARGIN = 120  # source units around the waypoints


def erase_layer(src):
    erase = src["erase"]
    xs = [p[0] for p in src["waypoints"]]
    ys = [p[1] for p in src["waypoints"]]
    x0, x1 = max(40, min(xs) - ERASE_MARGIN), min(960, max(xs) + ERASE_MARGIN)
    y0, y1 = max(40, min(ys) - ERASE_MARGIN), min(960, max(ys) + ERASE_MARGIN)
    cx, cy = svg_to_local((x0 + x1) / 2, (y0 + y1) / 2)
    size = [num((x1 - x0) * UNIT), num((y1 - y0) * UNIT)]
    return {"name": "erase", "position": [num(cx - PICTURE_CENTRE[0]), num(cy - PICTURE_CENTRE[1])],
            "components": [
                {"type": "SpriteRenderer", "sprite": f"art/levels/erase_{erase['kind']}.svg",
                 "size": size, "order": 1},
                {"type": "BoxCollider2D", "size": size},
                {"type": "DrawLines", "erSize": erase.get("erSize", ERASE_BRUSH)}]}


def picture(name, sprite, active=True):
    node = {"name": name, "position": list(PICTURE_CENTRE)}
    if not active:
        node["active"] = False
    node["components"] = [{"type": "SpriteRenderer", "sprite": sprite,
                           "size": [FRAME_UNITS, FRAME_UNITS], "order": 0}]
    return node


def wall(name, x, y, size):
    return {"name": name, "position": [x, y],
            "components": [{"type": "Wall"}, {"type": "BoxCollider2D", "size": size}]}


def frame_centre(frame):
    """Centre of a part's frame in world units relative to the animated object (which sits at
    the picture centre)."""
    cx, cy = (frame[0] + frame[2]) / 2, (frame[1] + frame[3]) / 2
    return [num(cx * UNIT - FRAME_UNITS / 2), num(FRAME_UNITS / 2 - cy * UNIT)]


def convert_key(prop, value, rest):
    if prop == "position":
        # An offset in SVG units (y down) from the rest place; the animator sets the local
        # position itself, so the key carries rest + offset in world units (y up).
        return [num(rest[0] + value[0] * UNIT), num(rest[1] - value[1] * UNIT)]
    if prop == "rotation":
        return num(-value)  # clockwise in the source, counter-clockwise in the engine
    if prop in ("scale",):
        return [num(value[0]), num(value[1])]
    if prop == "alpha":
        return num(value)
    return value  # sprite, active


def animation_node(anim):
    parts = sorted(anim["parts"], key=lambda p: p.get("order", 0))  # stable: ties keep source order
    rests = {"": list(PICTURE_CENTRE)}
    children = []
    for p in parts:
        fr = p["frame"]
        rests[p["name"]] = frame_centre(fr)
        node = {"name": p["name"], "position": rests[p["name"]]}
        if p.get("hidden", False):
            node["active"] = False
        node["components"] = [{"type": "SpriteRenderer", "sprite": p["svg"],
                               "size": [num((fr[2] - fr[0]) * UNIT), num((fr[3] - fr[1]) * UNIT)],
                               "order": p.get("order", 0)}]
        children.append(node)
    states = {}
    for sname in ("Win", "WinAnimation"):
        st = anim["states"][sname]
        tracks = []
        for tr in st.get("tracks", []):
            target = tr.get("target", "")
            tracks.append({"target": target, "property": tr["property"],
                           "keys": [[num(t), convert_key(tr["property"], v, rests[target])]
                                    for t, v in tr["keys"]]})
        states[sname] = {"length": num(st["length"]), "loop": bool(st.get("loop", False)),
                         "tracks": tracks}
    return {"name": "anim", "position": list(PICTURE_CENTRE),
            "components": [{"type": "Animator", "states": states}], "children": children}


def confetti_node(area):
    x0, y0, x1, y1 = area
    return {"name": "confetti", "position": svg_to_local((x0 + x1) / 2, (y0 + y1) / 2),
            "components": [{"type": "ConfettiArea",
                            "size": [num((x1 - x0) * UNIT), num((y1 - y0) * UNIT)]}]}


def level_template(name, src):
    animated = src.get("animation") is not None
    manager = {"type": "LevelManager", "hint": "@hint", "hintInstan": "@hintInstan",
               "first": "@first", "success": "@success",
               "listWall": ["@walls/left", "@walls/right", "@walls/bottom", "@walls/top"],
               "iconSuccess": "@iconSuccess", "levelAnimation": animated}
    if src.get("wallDistance", WALL_DISTANCE) != WALL_DISTANCE:
        manager["distance"] = num(src["wallDistance"])
    if animated:
        manager["anim"] = "@anim"
    first = picture("first", src["first"])
    if src.get("erase") is not None:
        first["children"] = [erase_layer(src)]
    children = [first, picture("success", src["success"], active=False),
                {"name": "hint",
                 "children": [{"name": str(i), "position": svg_to_local(x, y)}
                              for i, (x, y) in enumerate(src["waypoints"])]},
                {"name": "hintInstan"},
                {"name": "walls", "children": [
                    wall("left", -WALL_FAR, 0, [0.4, 60]), wall("right", WALL_FAR, 0, [0.4, 60]),
                    wall("bottom", 0, -WALL_FAR, [60, 0.4]), wall("top", 0, WALL_FAR, [60, 0.4])]},
                {"name": "iconSuccess", "position": svg_to_local(*src["iconSuccess"])},
                confetti_node(src.get("confetti", DEFAULT_CONFETTI))]
    if animated:
        children.append(animation_node(src["animation"]))
    return {"name": name, "components": [manager], "children": children}


POINT_TEMPLATE = {
    "name": "Point",
    "components": [
        {"type": "Point"},
        # Hidden until a hint; drawn above the picture, below the stroke.
        {"type": "SpriteRenderer", "sprite": "art/ui/waypoint.svg", "size": [0.55, 0.55],
         "order": 10, "enabled": False},
        {"type": "CircleCollider2D", "radius": 0.3},
        {"type": "Animator", "states": {"PointAnimation": {
            "length": 0.25, "loop": False,
            "tracks": [{"target": "", "property": "scale",
                        "keys": [[0, [1, 1]], [0.125, [1.35, 1.35]], [0.25, [1, 1]]]}]}}},
    ],
}

LINE_TEMPLATE = {
    "name": "Line",
    "tag": "line",
    "components": [
        # An ink rim around the pen's colours: a sunflower end stays visible on yellow art.
        {"type": "LineRenderer", "width": 0.156, "positionCount": 2, "order": 20,
         "outlineWidth": 0.026, "outlineColor": "#24304A"},
        {"type": "EdgeCollider2D", "edgeRadius": 0.05},
        # The body is what makes the stroke meet the waypoint and wall triggers.
        {"type": "Rigidbody2D"},
    ],
}


# --- output --------------------------------------------------------------------------------------

LINE_WIDTH = 100


def dumps(obj):
    """Indented JSON; any value that fits on its line is written on one line."""
    def emit(v, indent, column):
        compact = json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
        if not isinstance(v, (dict, list)) or not v or column + len(compact) <= LINE_WIDTH:
            return compact
        pad, inner = " " * indent, " " * (indent + 2)
        if isinstance(v, list):
            items = [inner + emit(e, indent + 2, indent + 2) for e in v]
        else:
            items = [inner + json.dumps(k) + ": " + emit(e, indent + 2, indent + 6 + len(k))
                     for k, e in v.items()]
        open_, close = ("[", "]") if isinstance(v, list) else ("{", "}")
        return open_ + "\n" + ",\n".join(items) + "\n" + pad + close

    # The root object always opens up, so each template reads from the top.
    items = ["  " + json.dumps(k) + ": " + emit(e, 2, 6 + len(k)) for k, e in obj.items()]
    return "{\n" + ",\n".join(items) + "\n}\n"


def write_if_changed(path, text, written):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    old = None
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    written.add(os.path.normpath(path))


def read_order(content, name, problems):
    rel = f"levels/{name}"
    try:
        with open(os.path.join(content, rel), encoding="utf-8") as f:
            ids = json.load(f)
    except (OSError, ValueError) as e:
        problems.error(rel, "", f"cannot read: {e}")
        return []
    if not isinstance(ids, list) or not all(isinstance(i, str) for i in ids):
        problems.error(rel, "", "expected a list of level ids")
        return []
    return ids


def _weight(entry):
    src = entry[1]
    return (len(src["waypoints"]) if src else 99, src.get("difficulty", 0) if src else 99, entry[0])


def variant_order(shapes):
    """10Level0: levels 4..11 easiest first (fewest waypoints, then difficulty); neighbours swap
    when that happens to be the authored order, so the sets always differ."""
    head, tail = shapes[:TUTORIAL_LEVELS], shapes[TUTORIAL_LEVELS:]
    ordered = sorted(tail, key=_weight)
    if [e[0] for e in ordered] == [e[0] for e in tail]:
        ordered = tail[:]
        for i in range(0, len(ordered) - 1, 2):
            ordered[i], ordered[i + 1] = ordered[i + 1], ordered[i]
    return head + ordered


def challenge_order(shapes):
    """10Level1: the hardest three of levels 4..11 come first, then the rest easiest first, to
    see whether an early challenge keeps players or loses them."""
    head, tail = shapes[:TUTORIAL_LEVELS], shapes[TUTORIAL_LEVELS:]
    ordered = sorted(tail, key=_weight)
    return head + ordered[-3:][::-1] + ordered[:-3]


def reward_order(shapes):
    """10Level2: animated wins first (the most rewarding finish early), then easiest first."""
    head, tail = shapes[:TUTORIAL_LEVELS], shapes[TUTORIAL_LEVELS:]
    animated = [e for e in tail if e[1] and e[1].get("animation")]
    rest = sorted([e for e in tail if e not in animated], key=_weight)
    return head + animated + rest


def zigzag_order(shapes):
    """10Level3: easy and hard alternate (a short sawtooth), so no two hard levels meet."""
    head, tail = shapes[:TUTORIAL_LEVELS], shapes[TUTORIAL_LEVELS:]
    ordered = sorted(tail, key=_weight)
    out = []
    while ordered:
        out.append(ordered.pop(0))
        if ordered:
            out.append(ordered.pop())
    return head + out


def short_order(shapes):
    """10Level4: levels 4..11 by the length of the line to draw, shortest first: quick wins
    before long strokes, whatever their waypoint count."""
    head, tail = shapes[:TUTORIAL_LEVELS], shapes[TUTORIAL_LEVELS:]

    def length(entry):
        wps = entry[1]["waypoints"] if entry[1] else []
        return (sum(((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5 for a, b in zip(wps, wps[1:])),
                entry[0])
    return head + sorted(tail, key=length)


# The first-eleven sets the remote setting first_10_level picks, with why each exists.
FIRST_SETS = (
    ("10Level5", lambda s: s),  # authored order: a fresh install
    ("10Level0", variant_order),
    ("10Level1", challenge_order),
    ("10Level2", reward_order),
    ("10Level3", zigzag_order),
    ("10Level4", short_order),
)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "..", "content")))
    args = ap.parse_args()
    content = args.content
    problems = Problems()

    ids = []
    for name, count in ORDER_FILES:
        part = read_order(content, name, problems)
        if len(part) != count:
            problems.error(f"levels/{name}", "",
                           f"{len(part)} ids; levels {len(ids) + 1}..{len(ids) + count} need {count}")
        ids += part[:count]
    order_a = ids[:20]
    seen = {}
    for n, level_id in enumerate(ids, start=1):
        if level_id in seen:
            problems.warn("levels/order_*.json", "",
                          f"'{level_id}' is level {seen[level_id]} and again level {n}")
        seen.setdefault(level_id, n)

    sources = {i: read_source(content, i, problems) for i in dict.fromkeys(ids)}
    templates = os.path.join(content, "templates")
    written = set()
    missing = []

    def emit(folder, number, level_id):
        src = sources.get(level_id)
        if src is None:
            missing.append(f"{folder}/Level{number} ({level_id})")
            return
        path = os.path.join(templates, folder, f"Level{number}.json")
        write_if_changed(path, dumps(level_template(f"Level{number}", src)), written)

    first_set = [(i, sources.get(i)) for i in order_a[:FIRST_SET_SIZE]]
    orders = {}
    for folder, arrange in FIRST_SETS:
        arranged = arrange(first_set)
        assert sorted(e[0] for e in arranged) == sorted(e[0] for e in first_set)
        key = tuple(e[0] for e in arranged)
        if key in orders:
            problems.error("tools/content/gen_levels.py", folder, f"same order as {orders[key]}")
        orders[key] = folder
        for n, (level_id, _) in enumerate(arranged, start=1):
            emit(folder, n, level_id)
    for n, level_id in enumerate(ids[FIRST_SET_SIZE:], start=FIRST_SET_SIZE + 1):
        emit("NewLevel", n, level_id)

    write_if_changed(os.path.join(templates, "Prefabs", "Point.json"), dumps(POINT_TEMPLATE), written)
    write_if_changed(os.path.join(templates, "Prefabs", "Line.json"), dumps(LINE_TEMPLATE), written)

    for folder in [f for f, _ in FIRST_SETS] + ["NewLevel"]:
        d = os.path.join(templates, folder)
        if not os.path.isdir(d):
            continue
        for f in sorted(os.listdir(d)):
            p = os.path.normpath(os.path.join(d, f))
            if re.fullmatch(r"Level\d+\.json", f) and p not in written:
                os.remove(p)
                print(f"removed stale {folder}/{f}")

    for w in problems.warnings:
        print("warning: " + w, file=sys.stderr)
    for e in problems.errors:
        print("error: " + e, file=sys.stderr)
    for m in missing:
        print("not written: " + m, file=sys.stderr)
    levels = len([p for p in written if "Prefabs" not in p])
    print(f"{levels} level templates written, {len(missing)} missing, "
          f"{len(problems.errors)} errors, {len(problems.warnings)} warnings")
    return 1 if problems.errors or missing else 0


if __name__ == "__main__":
    sys.exit(main())
