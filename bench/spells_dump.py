#!/usr/bin/env python3
"""Dumps a spell file to JSON with the struct module: the yardstick for spelltool export.

    python3 bench/spells_dump.py FILE [--compact]            JSON on standard output
    python3 bench/spells_dump.py FILE [--compact] --time N   CPU milliseconds per dump, best of N

The JSON is indented by two spaces, or on one line with --compact.
"""
import json
import struct
import sys
import time

RECORD = struct.Struct("<6B2BhHH9B9B15B25sbbH3IB")  # 89 bytes, little-endian


def signed(byte):
    return byte - 256 if byte > 127 else byte


def dump(data, indent=2):
    spells = []
    for number, offset in enumerate(range(0, len(data) - RECORD.size + 1, RECORD.size), 1):
        f = RECORD.unpack_from(data, offset)
        types, element, target, cost, word1, word2 = f[0:6], f[6], f[7], f[8], f[9], f[10]
        duration, chance, magnitude = f[11:20], f[20:29], f[29:44]
        name, icon, index, word3, longs, last = f[44], f[45], f[46], f[47], f[48:51], f[51]
        text = name.split(b"\0", 1)[0][:24]
        spells.append({
            "record": number,
            "name": text.decode("latin-1"),
            "element": element,
            "target": target,
            "cost": cost,
            "icon": icon,
            "index": index,
            "effects": [{
                "type": signed(types[2 * e]),
                "subtype": signed(types[2 * e + 1]),
                "duration": list(duration[3 * e:3 * e + 3]),
                "chance": list(chance[3 * e:3 * e + 3]),
                "magnitude": list(magnitude[5 * e:5 * e + 5]),
            } for e in range(3)],
            "name_bytes": name.hex().upper(),
            "extra_word1": "%04X" % word1,
            "extra_word2": "%04X" % word2,
            "extra_word3": "%04X" % word3,
            "extra_long": ["%08X" % value for value in longs],
            "extra_byte": "%02X" % last,
        })
    return json.dumps(spells, indent=indent)


def main(argv):
    args = argv[1:]
    indent = 2
    if "--compact" in args:
        args.remove("--compact")
        indent = None
    runs = None
    if len(args) == 3 and args[1] == "--time" and args[2].isdigit() and int(args[2]) > 0:
        runs = int(args[2])
        args = args[:1]
    if len(args) != 1:
        sys.stderr.write(__doc__)
        return 2
    with open(args[0], "rb") as file:
        data = file.read()
    if runs is None:
        print(dump(data, indent))
        return 0
    best = None
    for _ in range(runs):
        start = time.process_time()
        with open(args[0], "rb") as file:
            dump(file.read(), indent)
        spent = time.process_time() - start
        best = spent if best is None else min(best, spent)
    print("%.3f ms CPU per dump of %d records (best of %d)"
          % (best * 1000, len(data) // RECORD.size, runs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
