#!/usr/bin/env python3
"""Turns the validator's difficulty figures into the table in docs/content.md and the curve
picture beside it. Run after a content change and commit both:

    build/release/tools/levels/quillora-levels validate --figures docs/level-figures.csv
    python3 tools/content/difficulty_report.py

Reads   docs/level-figures.csv (one row per level in play order)
Writes  docs/level-difficulty.png (needs python3-matplotlib) and the table between the
        "difficulty table" markers in docs/content.md
"""
import csv
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DOCS = os.path.normpath(os.path.join(HERE, "..", "..", "docs"))
BEGIN = "<!-- difficulty table: written by tools/content/difficulty_report.py -->"
END = "<!-- end of difficulty table -->"


def read_rows(path):
    with open(path, encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    for r in rows:
        r["level"] = int(r["level"])
        r["waypoints"] = int(r["waypoints"])
        r["crossings"] = int(r["crossings"])
        for k in ("min_turn_deg", "wall_clearance", "solution_length"):
            r[k] = float(r[k])
        r["id"] = os.path.basename(r["picture"]).rsplit("_", 1)[0]
    return rows


def table(rows):
    out = ["| level | id | waypoints | sharpest turn | wall clearance | stroke length | crossings |",
           "|---:|---|---:|---:|---:|---:|---:|"]
    for r in rows:
        out.append(f"| {r['level']} | {r['id']} | {r['waypoints']} | {r['min_turn_deg']:.0f}° | "
                   f"{r['wall_clearance']:.2f} | {r['solution_length']:.2f} | {r['crossings']} |")
    return "\n".join(out)


def plot(rows, png):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    x = [r["level"] for r in rows]
    fig, axes = plt.subplots(4, 1, figsize=(11, 8.5), sharex=True)
    series = [("waypoints", "waypoints", "#FF6B5A"), ("sharpest turn (degrees)", "min_turn_deg", "#2BB3A6"),
              ("wall clearance (world units)", "wall_clearance", "#7A8499"),
              ("stroke length (world units)", "solution_length", "#FFC83D")]
    for ax, (label, key, colour) in zip(axes, series):
        ax.plot(x, [r[key] for r in rows], color=colour, linewidth=1.8, marker="o", markersize=2.5)
        ax.set_ylabel(label, fontsize=8)
        ax.grid(True, alpha=0.3)
        for edge in range(10, 121, 10):
            ax.axvline(edge + 0.5, color="#24304A", alpha=0.12, linewidth=0.8)
    axes[1].invert_yaxis()  # a sharper turn is harder: down the page means harder everywhere
    axes[2].invert_yaxis()  # so is less room before the walls
    axes[-1].set_xlabel("level")
    fig.suptitle("Quillora: difficulty by level (up = harder on every panel)", fontsize=11)
    fig.tight_layout()
    fig.savefig(png, dpi=90)


def main():
    rows = read_rows(os.path.join(DOCS, "level-figures.csv"))
    doc_path = os.path.join(DOCS, "content.md")
    with open(doc_path, encoding="utf-8") as f:
        doc = f.read()
    if BEGIN not in doc or END not in doc:
        print(f"difficulty_report: {doc_path} lacks the table markers", file=sys.stderr)
        return 1
    head, rest = doc.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    new = head + BEGIN + "\n" + table(rows) + "\n" + END + tail
    if new != doc:
        with open(doc_path, "w", encoding="utf-8", newline="\n") as f:
            f.write(new)
    plot(rows, os.path.join(DOCS, "level-difficulty.png"))
    print(f"{len(rows)} levels: table and docs/level-difficulty.png written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
