#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_exif into tests/data/fuzz/exif/: TIFF-structured EXIF blocks, a
camera's in both byte orders and a few with the faults the rebuilder must survive.

    python3 fuzz/make_exif_seeds.py
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "fuzz", "exif")

SHORT, LONG, RATIONAL, ASCII, UNDEFINED, BYTE = 3, 4, 5, 2, 7, 1
SIZES = {BYTE: 1, ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8, UNDEFINED: 1}


def block(order, dirs, ifd0_field=None):
    """dirs: lists of (tag, type, values, field) where values are numbers, bytes or ("dir", i) and
    field, when not None, is the stored value field; each directory may end with ("next", i)."""
    e = "<" if order == "II" else ">"
    pack = {1: "B", 2: "H", 4: "I"}

    def encode(kind, values):
        if isinstance(values, bytes):
            return values
        size = SIZES[kind]
        if kind == RATIONAL:
            return b"".join(struct.pack(e + "II", *v) for v in values)
        return b"".join(struct.pack(e + pack[size], v) for v in values)

    entries = [[x for x in d if x[0] != "next"] for d in dirs]
    nexts = [next((x[1] for x in d if x[0] == "next"), None) for d in dirs]
    at, cursor, value_at = [], 8, []
    for d in entries:
        at.append(cursor)
        cursor += 2 + 12 * len(d) + 4
        offsets = []
        for tag, kind, values, field in d:
            data = b"" if isinstance(values, tuple) else encode(kind, values)
            offsets.append(cursor)
            if field is None and len(data) > 4:
                cursor += len(data) + len(data) % 2
        value_at.append(offsets)
    out = bytearray(cursor)
    out[0:8] = order.encode() + struct.pack(e + "HI", 42, at[0] if ifd0_field is None else ifd0_field)
    for i, d in enumerate(entries):
        raw = struct.pack(e + "H", len(d))
        for j, (tag, kind, values, field) in enumerate(d):
            if isinstance(values, tuple):
                count, data = 1, struct.pack(e + "I", at[values[1]])
            else:
                data = encode(kind, values)
                count = len(data) // SIZES[kind]
            if field is not None:
                value = struct.pack(e + "I", field)
            elif len(data) <= 4:
                value = data.ljust(4, b"\0")
            else:
                value = struct.pack(e + "I", value_at[i][j])
                out[value_at[i][j]:value_at[i][j] + len(data)] = data
            raw += struct.pack(e + "HHI", tag, kind, count) + value
        raw += struct.pack(e + "I", 0 if nexts[i] is None else at[nexts[i]])
        out[at[i]:at[i] + len(raw)] = raw
    return bytes(out)


def camera(order):
    ifd0 = [(0x0100, LONG, [4000], None), (0x0101, LONG, [3000], None),
            (0x010F, ASCII, b"Pixcam\0", None), (0x0110, ASCII, b"Pixcam Z1\0", None),
            (0x0112, SHORT, [6], None), (0x011A, RATIONAL, [(72, 1)], None),
            (0x0132, ASCII, b"2024:05:06 07:08:09\0", None),
            (0x8769, LONG, ("dir", 1), None), (0x8825, LONG, ("dir", 2), None), ("next", 4)]
    exif = [(0x829A, RATIONAL, [(1, 250)], None), (0x9000, UNDEFINED, b"0232", None),
            (0x927C, UNDEFINED, b"PIXCAM note with offsets from the header", None),
            (0xA002, LONG, [4000], None), (0xA003, LONG, [3000], None),
            (0xA005, LONG, ("dir", 3), None)]
    gps = [(0x0000, BYTE, [2, 3, 0, 0], None), (0x0001, ASCII, b"N\0", None),
           (0x0002, RATIONAL, [(48, 1), (51, 1), (2400, 100)], None)]
    interop = [(0x0001, ASCII, b"R98\0", None)]
    ifd1 = [(0x0103, SHORT, [6], None), (0x0201, LONG, [8], None), (0x0202, LONG, [16], None)]
    return [ifd0, exif, gps, interop, ifd1]


def main():
    os.makedirs(OUT, exist_ok=True)
    make = (0x010F, ASCII, b"Pixcam\0", None)
    seeds = {
        "camera_little_endian.exif": block("II", camera("II")),
        "camera_big_endian.exif": block("MM", camera("MM")),
        "ifd0_next_is_ifd0.exif": block("II", [[make, ("next", 0)]]),
        "exif_ifd_points_back_to_ifd0.exif": block("MM", [[make, (0x8769, LONG, ("dir", 0), None)]]),
        "gps_pointer_to_the_exif_ifd.exif": block(
            "II", [[make, (0x8769, LONG, ("dir", 1), None), (0x8825, LONG, ("dir", 1), None)],
                   [(0x829A, RATIONAL, [(1, 250)], None)]]),
        "count_whose_size_overflows.exif": block("II", [[(0x011A, RATIONAL, [(72, 1)], None), make]])
        .replace(struct.pack("<HHI", 0x011A, RATIONAL, 1), struct.pack("<HHI", 0x011A, RATIONAL, 0x20000001)),
        "value_past_the_end.exif": block("MM", [[(0x010F, ASCII, b"Pixcam\0", 0x7FFFFFF0)]]),
    }
    many = block("II", [[(tag, SHORT, [2], None) for tag in range(0x0128, 0x012F)]])
    seeds["65535_entries_in_100_bytes.exif"] = (many[:8] + b"\xff\xff" + many[10:]).ljust(100, b"\0")
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
