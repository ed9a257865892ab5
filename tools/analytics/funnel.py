#!/usr/bin/env python3
"""Draws the funnel of one or more analytics.jsonl files as a PNG.

    python3 tools/analytics/funnel.py OUT.png FILE [FILE ...]

Each file is one installation (its user id line names the player). Panels: players reaching
each level (a level start), level finishes, hints used per level, ads shown per placement.
Needs Debian's python3-matplotlib.
"""
import collections
import json
import sys


def params(line):
    return {p["name"]: p.get("text", p.get("number")) for p in line.get("parameters", [])}


def read(files):
    reached = collections.defaultdict(set)   # level -> players
    finishes = collections.Counter()         # level -> finishes
    hints = collections.Counter()            # level -> finishes after a hint
    ads = collections.Counter()              # placement -> ads shown
    for index, name in enumerate(files):
        player = f"player {index + 1}"
        with open(name, encoding="utf-8") as f:
            for number, text in enumerate(f, 1):
                text = text.strip()
                if not text:
                    continue
                try:
                    line = json.loads(text)
                except json.JSONDecodeError:
                    print(f"{name}:{number}: not a JSON line, skipped", file=sys.stderr)
                    continue
                p = params(line)
                if line.get("kind") == "user_id":
                    player = p.get("value") or player
                    continue
                if line.get("kind") != "event":
                    continue
                if line["name"] == "level_status" and "level" in p:
                    level = int(p["level"])
                    if p.get("action_name") == "_start":
                        reached[level].add(player)
                    elif p.get("action_name") == "_finish":
                        finishes[level] += 1
                        if p.get("use_help") == "_yes":
                            hints[level] += 1
                elif line["name"] == "ad_status" and p.get("status_result") == "_succeed":
                    ads[p.get("status_Ad_position", "(unknown)")] += 1
    return reached, finishes, hints, ads


def draw(out, reached, finishes, hints, ads):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    levels = sorted(set(reached) | set(finishes)) or [1]
    fig, axes = plt.subplots(2, 2, figsize=(12, 8))
    axes[0][0].bar(levels, [len(reached.get(lv, ())) for lv in levels], color="#4C78A8")
    axes[0][0].set_title("players reaching each level")
    axes[0][1].bar(levels, [finishes.get(lv, 0) for lv in levels], color="#54A24B")
    axes[0][1].set_title("level finishes")
    axes[1][0].bar(levels, [hints.get(lv, 0) for lv in levels], color="#F58518")
    axes[1][0].set_title("finishes after a hint")
    for ax in (axes[0][0], axes[0][1], axes[1][0]):
        ax.set_xlabel("level")
    placements = sorted(ads) or ["(none)"]
    axes[1][1].bar(placements, [ads.get(p, 0) for p in placements], color="#B279A2")
    axes[1][1].set_title("ads shown per placement")
    fig.tight_layout()
    fig.savefig(out, dpi=80)


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    reached, finishes, hints, ads = read(argv[2:])
    draw(argv[1], reached, finishes, hints, ads)
    print(f"{argv[1]}: {len(reached)} levels reached, {sum(finishes.values())} finishes, "
          f"{sum(hints.values())} after a hint, {sum(ads.values())} ads shown")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
