#!/usr/bin/env python3
"""Checks the analytics lines of a bot run of LEVELS levels, then draws its funnel.

    check_analytics.py FILE LEVELS FUNNEL_SCRIPT OUT.png
"""
import json
import subprocess
import sys

path, levels, funnel, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
lines = [json.loads(t) for t in open(path, encoding="utf-8") if t.strip()]
for line in lines:
    assert set(line) == {"time", "kind", "name", "parameters"}, line
kinds = [line["kind"] for line in lines]
assert kinds[0] == "user_id", kinds[:3]

level_events = []
for line in lines:
    if line["kind"] == "event" and line["name"] == "level_status":
        p = [(x["name"], x["text"]) for x in line["parameters"]]
        level_events.append(p)

expected = []
for lv in range(1, levels + 1):
    expected.append(("_start", str(lv)))
    expected.append(("_finish", str(lv)))
got = [(dict(p)["action_name"], dict(p)["level"]) for p in level_events]
assert got == expected, f"level events out of order: {got}"
for p in level_events:
    names = [n for n, _ in p]
    if dict(p)["action_name"] == "_start":
        assert names == ["action_name", "level"], names
    else:
        assert names == ["action_name", "use_help", "level", "duration"], names
        assert dict(p)["use_help"] == "_no"
        float(dict(p)["duration"])

props = [(l["name"], l["parameters"][0]["text"]) for l in lines if l["kind"] == "user_property"]
assert props[:5] == [("time_play", "0"), ("hard_currency_current", "0"), ("unlock_level", "0"),
                     ("durable_count_hint", "0"), ("last_force_ads", "none")], props[:5]

subprocess.run([sys.executable, funnel, out, path], check=True)
with open(out, "rb") as f:
    assert f.read(8) == b"\x89PNG\r\n\x1a\n", "the funnel is not a PNG"
print(f"{len(got) // 2} start/finish pairs in order; funnel in {out}")
