#!/usr/bin/env python3
"""Fails when a file under src/ includes a folder that is not below its own in the layer graph.

The graph (docs/architecture.md draws it): each folder may include itself and the folders
listed after it, and what those may include.
"""
import argparse
import os
import re
import sys
import tempfile

# folder -> folders it may include directly (the rest follows transitively)
GRAPH = {
    "entry": ["screens", "platform/sdl", "platform/desktop", "platform/gallery",
              "platform/record", "platform/web"],
    "screens": ["level"],
    "level": ["ads"],
    "ads": ["services"],
    "services": ["app"],
    "app": ["save"],
    "save": ["base"],
    "base": ["platform/engine"],
    "platform/web": ["platform/sdl", "platform/desktop"],
    "platform/sdl": ["platform/engine"],
    "platform/desktop": ["platform/engine"],
    "platform/gallery": ["platform/engine"],
    "platform/record": ["platform/engine"],
    # The engine: its registration on top, the controls over the render records, the collision
    # module beside them, all over the core.
    "platform/engine": ["platform/ui", "platform/physics"],
    "platform/ui": ["platform/render"],
    "platform/render": ["platform"],
    "platform/physics": ["platform"],
    "platform": [],
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def node_of(rel):
    """The layer of a path relative to src/, or None for a path outside every layer."""
    parts = rel.replace(os.sep, "/").split("/")
    if len(parts) == 1:
        return "entry"  # main.cpp belongs to the composition root
    if parts[0] == "platform" and len(parts) > 2:
        node = "platform/" + parts[1]
    else:
        node = parts[0]
    return node if node in GRAPH else None


def cycle(graph):
    """A list of folders that depend on each other in a circle, or None."""
    state, path = {}, []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        state[node] = "done"
        path.pop()
        return None

    for node in graph:
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def allowed(node):
    seen, todo = {node}, [node]
    while todo:
        for nxt in GRAPH.get(todo.pop(), []):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def violations(src):
    out = []
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src)
            node = node_of(rel)
            if node is None:
                out.append(f"{rel}: folder is not in the layer graph")
                continue
            ok = allowed(node)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                target = m.group(1)
                if not os.path.exists(os.path.join(src, target)):
                    continue  # a local or system header, not one of ours
                tnode = node_of(target)
                if tnode not in ok:
                    line = text.count("\n", 0, m.start()) + 1
                    out.append(f"{rel}:{line}: {node} may not include {target} ({tnode})")
    return out


def self_test():
    cases = [  # (file, its includes, expected to be caught)
        ("save/Bad.h", ["app/Thing.h"], True),              # upward
        ("ads/Bad.h", ["level/Thing.h"], True),             # upward across two layers
        ("level/Bad.cpp", ["platform/sdl/Thing.h"], True),  # game code reaching SDL directly
        ("platform/Bad.cpp", ["base/Thing.h"], True),       # the engine reaching the game
        ("platform/sdl/Bad.cpp", ["platform/desktop/Thing.h"], True),  # sideways
        # inside the engine: up from the core, up from render, sideways between modules
        ("platform/Bad.cpp", ["platform/ui/Thing.h"], True),
        ("platform/Bad.cpp", ["platform/physics/Thing.h"], True),
        ("platform/render/Bad.cpp", ["platform/ui/Thing.h"], True),
        ("platform/ui/Bad.cpp", ["platform/physics/Thing.h"], True),
        ("platform/physics/Bad.cpp", ["platform/render/Thing.h"], True),
        ("platform/ui/Bad.cpp", ["platform/engine/Thing.h"], True),
        ("platform/newpart/Bad.cpp", [], True),  # a folder the graph does not draw
        ("screens/Good.cpp", ["app/Thing.h", "platform/ui/Thing.h"], False),
        ("entry/Good.cpp", ["platform/sdl/Thing.h", "screens/Thing.h"], False),
        ("platform/ui/Good.cpp", ["platform/Thing.h", "platform/render/Thing.h"], False),
        ("platform/engine/Good.cpp", ["platform/ui/Thing.h", "platform/physics/Thing.h"], False),
        ("level/Good.cpp", ["platform/physics/Thing.h", "platform/render/Thing.h"], False),
    ]
    failed = 0
    for file, includes, caught in cases:
        with tempfile.TemporaryDirectory() as root:
            for target in includes:
                os.makedirs(os.path.join(root, os.path.dirname(target)), exist_ok=True)
                open(os.path.join(root, target), "w").close()
            os.makedirs(os.path.join(root, os.path.dirname(file)), exist_ok=True)
            with open(os.path.join(root, file), "w") as f:
                f.write("".join(f'#include "{t}"\n' for t in includes))
            got = bool(violations(root))
            if got != caught:
                failed += 1
                print(f"self-test: {file} including {includes}: caught={got}, wanted {caught}")
    # The graph itself must be drawable: a circle would let two folders include each other.
    graphs = [  # (graph, expected to have a cycle)
        (GRAPH, False),
        ({"a": ["b"], "b": ["c"], "c": ["a"]}, True),
        ({"a": ["b", "c"], "b": ["c"], "c": []}, False),
    ]
    for graph, cyclic in graphs:
        if bool(cycle(graph)) != cyclic:
            failed += 1
            print(f"self-test: cycle({graph}) = {cycle(graph)}, wanted cyclic={cyclic}")
    cases += graphs
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("src", nargs="?", help="the src/ folder to check")
    ap.add_argument("--self-test", action="store_true", help="check the checker on made-up trees")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    circle = cycle(GRAPH)
    if circle:
        print("the layer graph has a cycle: " + " -> ".join(circle))
        return 1
    found = violations(args.src)
    for v in found:
        print(v)
    if found:
        print(f"{len(found)} include(s) go against the layer graph in docs/architecture.md")
        return 1
    print("includes follow the layer graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
