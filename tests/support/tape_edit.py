#!/usr/bin/env python3
"""Reads and edits Quillora recordings for the replay tests.

  tape_edit.py count FILE CHANNEL         records of CHANNEL (declarations left out)
  tape_edit.py drop FILE OUT CHANNEL      OUT: FILE without the first record of CHANNEL, the end
                                          marker's count fixed, so the file stays well formed
  tape_edit.py garble FILE OUT CHANNEL    OUT: FILE with the first record of CHANNEL one byte
                                          short of its values
"""
import struct
import sys


def text(data, at):
    (n,) = struct.unpack_from("<I", data, at)
    return data[at + 4:at + 4 + n], at + 4 + n


def parse(data):
    if data[:8] != b"QUILLREC":
        raise SystemExit("not a recording")
    at = 12  # magic, format version
    _, at = text(data, at)  # game version
    at += 8 + 4 + 4 + 1  # content hash, window, headless
    _, at = text(data, at)  # notification tag
    _, at = text(data, at)  # data folder
    at += 4  # services
    (files,) = struct.unpack_from("<I", data, at)
    at += 4
    for _ in range(files):
        _, at = text(data, at)
        _, at = text(data, at)
    header_end = at
    records, names = [], []
    while at < len(data):
        kind, channel, frame = struct.unpack_from("<BHI", data, at)
        payload, end = text(data, at + 7)
        if kind == ord("N"):
            name, _ = text(payload, 0)
            names.append(name.decode())
        records.append((at, end, kind, channel, payload))
        at = end
    return header_end, records, names


def first(records, names, channel):
    if channel not in names:
        raise SystemExit(f"no channel {channel}")
    cid = names.index(channel)
    for i, r in enumerate(records):
        if r[3] == cid and r[2] != ord("N"):
            return i
    raise SystemExit(f"no record of {channel}")


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    data = bytearray(open(path, "rb").read())
    _, records, names = parse(data)
    if cmd == "count":
        cid = names.index(sys.argv[3]) if sys.argv[3] in names else -1
        print(sum(1 for r in records if r[3] == cid and r[2] != ord("N")))
        return
    out, channel = sys.argv[3], sys.argv[4]
    i = first(records, names, channel)
    start, end, kind, cid, payload = records[i]
    if cmd == "drop":
        del data[start:end]
        # The end marker is the last record: last frame, record count, save hash.
        e_start = records[-1][0] - (end - start)
        count_at = e_start + 7 + 4 + 4
        (count,) = struct.unpack_from("<I", data, count_at)
        struct.pack_into("<I", data, count_at, count - 1)
    elif cmd == "garble":
        if not payload:
            raise SystemExit(f"the first record of {channel} has no values to garble")
        struct.pack_into("<I", data, start + 7, len(payload) - 1)
        del data[end - 1:end]
    else:
        raise SystemExit(f"unknown command {cmd}")
    open(out, "wb").write(data)


if __name__ == "__main__":
    main()
