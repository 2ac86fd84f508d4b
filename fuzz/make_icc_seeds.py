#!/usr/bin/python3
"""Writes the seed inputs of fuzz_icc into tests/data/fuzz/icc/: small profiles of each kind the
colour conversion takes (RGB matrix, grey curve, CMYK table) and a few with the faults it must
survive; and photos carrying the good ones for the decoder targets that read profiles (a CMYK and
an RGB JPEG, a grey PNG), made with Pillow.

    /usr/bin/python3 fuzz/make_icc_seeds.py  (Debian's, with python3-pil)
"""
import io
import os
import struct

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "fuzz", "icc")


def s15(v):
    return struct.pack(">i", round(v * 65536))


def xyz(x, y, z):
    return b"XYZ \0\0\0\0" + s15(x) + s15(y) + s15(z)


def gamma(g):
    return b"curv\0\0\0\0" + struct.pack(">IH", 1, round(g * 256)) + b"\0\0"


D50 = (0.9642, 1.0, 0.8249)


def profile(kind, space, pcs, tags):
    """A version 2 profile of `tags` ((signature, data), shared data written once)."""
    table = b""
    data = b""
    offset = 128 + 4 + 12 * len(tags)
    placed = {}
    for signature, body in tags:
        if body not in placed:
            placed[body] = offset + len(data)
            data += body + b"\0" * (-len(body) % 4)
        table += signature + struct.pack(">II", placed[body], len(body))
    size = offset + len(data)
    header = struct.pack(">I4sI4s4s4s", size, b"none", 0x02100000, kind, space, pcs)
    header += b"\0" * 12 + b"acsp" + b"\0" * 24 + s15(D50[0]) + s15(D50[1]) + s15(D50[2])
    header += b"\0" * (128 - len(header))
    return header + struct.pack(">I", len(tags)) + table + data


def rgb_matrix():
    """Display P3's primaries adapted to D50, gamma 2.2."""
    curve = gamma(2.2)
    return profile(b"mntr", b"RGB ", b"XYZ ", [
        (b"wtpt", xyz(*D50)), (b"rXYZ", xyz(0.5151, 0.2412, -0.0011)),
        (b"gXYZ", xyz(0.2920, 0.6922, 0.0419)), (b"bXYZ", xyz(0.1571, 0.0666, 0.7841)),
        (b"rTRC", curve), (b"gTRC", curve), (b"bTRC", curve)])


def grey_curve():
    return profile(b"mntr", b"GRAY", b"XYZ ", [(b"wtpt", xyz(*D50)), (b"kTRC", gamma(1.0))])


def lut8(inputs, outputs, grid, clut):
    identity = bytes(range(256))
    body = b"mft1\0\0\0\0" + bytes((inputs, outputs, grid, 0))
    for row in range(3):
        for col in range(3):
            body += s15(1.0 if row == col else 0.0)
    return body + identity * inputs + clut + identity * outputs


def cmyk_table():
    """Inks to Lab through a grid of two points a side: paper white, each ink darkening."""
    clut = b""
    for c in (0, 1):
        for m in (0, 1):
            for y in (0, 1):
                for k in (0, 1):
                    light = 255 - 60 * (c + m + y) - 150 * k
                    clut += bytes((max(0, light), 128 - 40 * c + 40 * m, 128 + 50 * y - 30 * c))
    return profile(b"prtr", b"CMYK", b"Lab ", [(b"wtpt", xyz(*D50)), (b"A2B0", lut8(4, 3, 2, clut))])


def write(name, data, target="icc"):
    folder = os.path.join(OUT, "..", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def photo(mode, colours, kind, icc):
    """An 8 x 4 picture of `colours` (one per column pair) saved by Pillow with the profile."""
    image = Image.new(mode, (8, 4))
    for x in range(8):
        for y in range(4):
            image.putpixel((x, y), colours[x // 2])
    out = io.BytesIO()
    image.save(out, kind, icc_profile=icc, **({"quality": 90} if kind == "JPEG" else {}))
    return out.getvalue()


if __name__ == "__main__":
    write("rgb_matrix.icc", rgb_matrix())
    write("grey_curve.icc", grey_curve())
    write("cmyk_table.icc", cmyk_table())
    # A table of 255 points a side for three channels claims 95 MiB; only its header is there.
    huge = bytearray(profile(b"mntr", b"RGB ", b"XYZ ", [(b"A2B0", lut8(3, 3, 255, b""))]))
    write("table_claiming_95_mib.icc", bytes(huge))
    write("cut_inside_the_tags.icc", rgb_matrix()[:200])
    # A tag whose offset and size point past the end of the profile.
    bad = bytearray(rgb_matrix())
    bad[132 + 4:132 + 12] = struct.pack(">II", 0x7FFFFFF0, 0x100)
    write("tag_past_the_end.icc", bytes(bad))

    write("seed-cmyk-profile.jpg", photo("CMYK", [(0, 0, 0, 0), (255, 0, 0, 0), (0, 128, 255, 0),
                                                  (0, 0, 0, 255)], "JPEG", cmyk_table()), "jpeg")
    write("seed-rgb-profile.jpg", photo("RGB", [(255, 0, 0), (0, 160, 0), (0, 0, 255),
                                                (250, 250, 250)], "JPEG", rgb_matrix()), "jpeg")
    write("seed-grey-profile.png", photo("L", [0, 80, 160, 255], "PNG", grey_curve()), "png")
