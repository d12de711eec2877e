#!/usr/bin/env python3
"""Dumps a spell file to JSON with the struct module: the yardstick for spelltool export.

    python3 bench/spells_dump.py FILE            JSON on standard output
    python3 bench/spells_dump.py FILE --time N   CPU milliseconds per dump, best of N
"""
import json
import struct
import sys
import time

RECORD = struct.Struct("<6B2BhHH9B9B15B25sbbH3IB")  # 89 bytes, little-endian


def signed(byte):
    return byte - 256 if byte > 127 else byte


def dump(data):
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
    return json.dumps(spells, indent=2)


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--time"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as file:
        data = file.read()
    if len(argv) == 2:
        print(dump(data))
        return 0
    best = None
    for _ in range(int(argv[3])):
        start = time.process_time()
        with open(argv[1], "rb") as file:
            dump(file.read())
        spent = time.process_time() - start
        best = spent if best is None else min(best, spent)
    print("%.3f ms CPU per dump of %d records (best of %s)"
          % (best * 1000, len(data) // RECORD.size, argv[3]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
