#!/usr/bin/env python3
"""Writes the small seed inputs in tests/data/fuzz/<target>/seed-*: one or two tiny valid files per
format, so that every fuzz target has something to replay in the test run and a start for its
corpus. The files are committed; run this again only to change them. Regression inputs found by the
fuzzers sit beside them, named after the fault."""

import os
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "fuzz")

# A 4 x 3 picture of a few colours, as (r, g, b) rows top-down.
W, H = 4, 3
COLOURS = [(255, 0, 0), (0, 160, 0), (0, 0, 255), (250, 250, 250)]
PIXELS = [[COLOURS[(x + y) % 4] for x in range(W)] for y in range(H)]


def write(target, name, data):
    os.makedirs(os.path.join(ROOT, target), exist_ok=True)
    with open(os.path.join(ROOT, target, name), "wb") as f:
        f.write(data)


def dib_24(with_mask=False):
    """BITMAPINFOHEADER and bottom-up 24-bit rows; an icon also takes an AND mask and double height."""
    stride = (W * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(H)):
        row = b"".join(struct.pack("BBB", b, g, r) for r, g, b in PIXELS[y])
        rows += row + b"\0" * (stride - len(row))
    mask = b"\0\0\0\0" * H if with_mask else b""
    header = struct.pack("<IiiHHIIiiII", 40, W, H * (2 if with_mask else 1), 1, 24, 0,
                         len(rows), 2835, 2835, 0, 0)
    return header + rows + mask


def bmp():
    dib = dib_24()
    write("bmp", "seed-24bit.bmp", b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 54) + dib)
    # 8-bit RLE: a run, an absolute run, end of line, delta, end of bitmap.
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in COLOURS)
    rle = bytes([4, 1, 0, 0, 0, 4, 0, 1, 2, 3, 0, 0, 0, 2, 1, 0, 2, 2, 0, 1])
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 1, len(rle), 0, 0, 4, 0)
    data = header + palette + rle
    write("bmp", "seed-rle8.bmp", b"BM" + struct.pack("<IHHI", 14 + len(data), 0, 0, 14 + 40 + 16) + data)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png():
    raw = b"".join(b"\0" + b"".join(struct.pack("BBB", *p) for p in row) for row in PIXELS)
    ihdr = struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)
    write("png", "seed-rgb.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
          chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    # Palette with tRNS and gAMA.
    raw = b"".join(b"\0" + bytes((x + y) % 4 for x in range(W)) for y in range(H))
    ihdr = struct.pack(">IIBBBBB", W, H, 8, 3, 0, 0, 0)
    plte = b"".join(struct.pack("BBB", *c) for c in COLOURS)
    write("png", "seed-palette-trns.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
          chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"PLTE", plte) +
          chunk(b"tRNS", bytes([0, 128, 255])) + chunk(b"IDAT", zlib.compress(raw)) +
          chunk(b"IEND", b""))


def gif():
    # LZW with a clear code before every second literal, so the code size stays at 3 bits.
    indices = [(x + y) % 4 for y in range(H) for x in range(W)]
    codes = []
    for i, v in enumerate(indices):
        if i % 2 == 0:
            codes.append(4)
        codes.append(v)
    codes.append(5)
    bits, nbits, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits)
    palette = b"".join(struct.pack("BBB", *c) for c in COLOURS)
    data = (b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF1, 0, 0) + palette +
            b"\x21\xf9\x04\x01\x00\x00\x03\x00" +  # colour 3 transparent
            b"\x2c" + struct.pack("<HHHHB", 0, 0, W, H, 0) + b"\x02" +
            bytes([len(out)]) + bytes(out) + b"\x00\x3b")
    write("gif", "seed-transparent.gif", data)


def ico():
    dib = dib_24(with_mask=True)
    entry = struct.pack("<BBBBHHII", W, H, 0, 0, 1, 24, len(dib), 6 + 16)
    write("ico", "seed-24bit.ico", struct.pack("<HHH", 0, 1, 1) + entry + dib)


def tiff():
    grey = bytes(((x + y) * 60) % 256 for y in range(H) for x in range(W))
    entries = [(256, 3, 1, W), (257, 3, 1, H), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 0), (277, 3, 1, 1), (278, 3, 1, H), (279, 4, 1, len(grey))]
    ifd_size = 2 + 12 * len(entries) + 4
    data_at = 8 + ifd_size
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_at
        ifd += struct.pack("<HHI", tag, kind, count) + (
            struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    write("tiff", "seed-grey.tif", b"II*\0" + struct.pack("<I", 8) + ifd + b"\0\0\0\0" + grey)


def wmf():
    def record(function, *params):
        return struct.pack("<IH", 3 + len(params), function) + struct.pack("<%dh" % len(params), *params)

    records = (record(0x02FC, 0, 0x00FF, 0x0000, 0) +  # CreateBrushIndirect: solid red
               record(0x012D, 0) +                       # SelectObject
               record(0x041B, 300, 400, 100, 100) +      # Rectangle bottom right top left
               record(0x0000))                           # EOF
    words = 9 + len(records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 1, 7, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 500, 400, 1440, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    write("wmf", "seed-rectangle.wmf", placeable + struct.pack("<H", checksum) + header + records)


def emf():
    rectangle = struct.pack("<II4i", 43, 24, 10, 10, 90, 60)
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    size = 88 + len(rectangle) + len(eof)
    header = struct.pack("<II4i4iIIIIHHIIIii ii".replace(" ", ""),
                         1, 88, 0, 0, 99, 69, 0, 0, 2646, 1852, 0x464D4520, 0x10000, size, 3, 1, 0,
                         0, 0, 0, 1024, 768, 271, 203)
    write("emf", "seed-rectangle.emf", header + rectangle + eof)


def jpeg():
    ppm = b"P6\n%d %d\n255\n" % (W, H) + b"".join(bytes(p) for row in PIXELS for p in row)
    for name, args in (("seed-baseline.jpg", []), ("seed-progressive.jpg", ["-progressive"]),
                       ("seed-grey.jpg", ["-grayscale"])):
        out = subprocess.run(["cjpeg", "-quality", "90"] + args, input=ppm, stdout=subprocess.PIPE,
                             check=True).stdout
        write("jpeg", name, out)


def rgba_png(w, h, alpha):
    """A w x h RGBA PNG of soft gradients, its alpha falling from left to right when `alpha`."""
    rows = []
    for y in range(h):
        row = b""
        for x in range(w):
            a = 255 - x * 255 // max(1, w - 1) if alpha else 255
            row += bytes((x * 255 // w, y * 255 // h, (x + y) * 127 // (w + h), a))
        rows.append(b"\0" + row)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows))) +
            chunk(b"IEND", b""))


def encoded(tool_args, source, suffix, out_flag="-o"):
    """The bytes a command-line encoder writes for the PNG `source`."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.png")
        dst = os.path.join(tmp, "out" + suffix)
        with open(src, "wb") as f:
            f.write(source)
        args = [a.replace("IN", src) for a in tool_args]
        if out_flag:
            args += [out_flag, dst]
        else:
            args += [dst]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(dst, "rb") as f:
            return f.read()


def webp():
    opaque, clear = rgba_png(16, 12, False), rgba_png(16, 12, True)
    write("webp", "seed-lossy.webp", encoded(["cwebp", "-q", "50", "IN"], opaque, ".webp"))
    write("webp", "seed-lossless-alpha.webp", encoded(["cwebp", "-lossless", "IN"], clear, ".webp"))
    write("webp", "seed-lossy-alpha.webp", encoded(["cwebp", "-q", "50", "IN"], clear, ".webp"))
    with tempfile.TemporaryDirectory() as tmp:
        frames = []
        for i, data in enumerate((opaque, clear)):
            frames.append(os.path.join(tmp, "%d.png" % i))
            with open(frames[-1], "wb") as f:
                f.write(data)
        out = os.path.join(tmp, "anim.webp")
        subprocess.run(["img2webp", "-lossy"] + frames + ["-o", out], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out, "rb") as f:
            write("webp", "seed-animation.webp", f.read())


def heif():
    opaque, clear = rgba_png(16, 12, False), rgba_png(16, 12, True)
    write("heif", "seed-hevc.heic", encoded(["heif-enc", "-q", "30", "IN"], opaque, ".heic"))
    write("heif", "seed-hevc-alpha.heic", encoded(["heif-enc", "-q", "30", "IN"], clear, ".heic"))
    write("avif", "seed-av1.avif", encoded(["heif-enc", "-A", "-q", "30", "IN"], opaque, ".avif"))
    write("avif", "seed-av1-alpha.avif", encoded(["heif-enc", "-A", "-q", "30", "IN"], clear, ".avif"))


def iso_full_box(kind, version, flags, body):
    return iso_box(kind, struct.pack(">I", version << 24 | flags) + body)


def iso_children(data, begin, end):
    """(type, start, body, end) of the boxes in data[begin:end]."""
    out = []
    while begin + 8 <= end:
        size, kind = struct.unpack(">I4s", data[begin:begin + 8])
        out.append((kind, begin, begin + 8, begin + size))
        begin += size
    return out


def avif_items(data):
    """{item id: (data, {property type: whole box})} of a still AVIF as heif-enc writes it."""
    top = {k: (s, b, e) for k, s, b, e in iso_children(data, 0, len(data))}
    _, body, end = top[b"meta"]
    meta = {k: (s, b, e) for k, s, b, e in iso_children(data, body + 4, end)}
    _, at, _ = meta[b"iloc"]
    version, sizes, base_sizes = data[at], data[at + 4], data[at + 5]
    offset_size, length_size, base_size = sizes >> 4, sizes & 15, base_sizes >> 4

    def field(at, size):
        return int.from_bytes(data[at:at + size], "big")
    items, at = {}, at + 8
    for _ in range(field(meta[b"iloc"][1] + 6, 2)):
        item, at = field(at, 2), at + 2 + (2 if version else 0) + 2
        base, at = field(at, base_size), at + base_size
        count, at = field(at, 2), at + 2
        chunks = b""
        for _ in range(count):
            offset, length = field(at, offset_size), field(at + offset_size, length_size)
            chunks, at = chunks + data[base + offset:base + offset + length], at + offset_size + length_size
        items[item] = (chunks, {})
    _, body, end = meta[b"iprp"]
    iprp = {k: (s, b, e) for k, s, b, e in iso_children(data, body, end)}
    properties = [data[s:e] for _, s, _, e in iso_children(data, iprp[b"ipco"][1], iprp[b"ipco"][2])]
    _, at, _ = iprp[b"ipma"]
    wide, at = data[at + 3] & 1, at + 4
    count, at = field(at, 4), at + 4
    for _ in range(count):
        item, n, at = field(at, 2), data[at + 2], at + 3
        for _ in range(n):
            index = (field(at, 2) & 0x7FFF) if wide else data[at] & 0x7F
            at += 2 if wide else 1
            box = properties[index - 1]
            items[item][1][box[4:8]] = box
    return items


def sequence(frames, w, h, at):
    """moov and mdat boxes of a picture track (and an alpha track when the frames have alpha
    items) with one sample per frame, for a file in which they start at byte `at`."""
    tracks = [[f[1] for f in frames]] + ([[f[2] for f in frames]] if len(frames[0]) > 2 else [])

    def boxes(data_at):
        mdat, offsets = b"", []
        for track in tracks:
            offsets.append([])
            for sample, _ in track:
                offsets[-1].append(data_at + len(mdat))
                mdat += sample
        moov = iso_full_box(b"mvhd", 0, 0, struct.pack(">IIIII", 0, 0, 30, len(frames), 0x10000) +
                            b"\x01\x00" + bytes(70) + struct.pack(">I", 3))
        for number, track in enumerate(tracks, 1):
            props = track[0][1]
            entry = (bytes(6) + struct.pack(">H", 1) + bytes(16) + struct.pack(">HHIII", w, h, 0x480000, 0x480000, 0) +
                     struct.pack(">H", 1) + bytes(32) + struct.pack(">Hh", 0x18, -1) +
                     props.get(b"av1C", b"") + props.get(b"colr", b""))
            stbl = (iso_full_box(b"stsd", 0, 0, struct.pack(">I", 1) + iso_box(b"av01", entry)) +
                    iso_full_box(b"stts", 0, 0, struct.pack(">III", 1, len(track), 1)) +
                    iso_full_box(b"stsc", 0, 0, struct.pack(">IIII", 1, 1, 1, 1)) +
                    iso_full_box(b"stsz", 0, 0, struct.pack(">II", 0, len(track)) +
                                 b"".join(struct.pack(">I", len(s)) for s, _ in track)) +
                    iso_full_box(b"stco", 0, 0, struct.pack(">I", len(track)) +
                                 b"".join(struct.pack(">I", o) for o in offsets[number - 1])))
            minf = (iso_full_box(b"vmhd", 0, 1, bytes(8)) +
                    iso_box(b"dinf", iso_full_box(b"dref", 0, 0, struct.pack(">I", 1) + iso_full_box(b"url ", 0, 1, b""))) +
                    iso_box(b"stbl", stbl))
            mdia = (iso_full_box(b"mdhd", 0, 0, struct.pack(">IIIIHH", 0, 0, 30, len(track), 0x55C4, 0)) +
                    iso_full_box(b"hdlr", 0, 0, bytes(4) + (b"pict" if number == 1 else b"auxv") + bytes(13)) +
                    iso_box(b"minf", minf))
            tkhd = iso_full_box(b"tkhd", 0, 3, struct.pack(">III", 0, 0, number) + bytes(60) + struct.pack(">II", w << 16, h << 16))
            tref = iso_box(b"tref", iso_box(b"auxl", struct.pack(">I", 1))) if number == 2 else b""
            moov += iso_box(b"trak", tkhd + tref + iso_box(b"mdia", mdia))
        return iso_box(b"moov", moov) + iso_box(b"mdat", mdat)
    return boxes(at + len(boxes(0)) - sum(len(s) for t in tracks for s, _ in t))


def avifs():
    """Image sequences of two frames: plain, with an alpha track, and beside a still image."""
    def frame(png, alpha=True):
        items = avif_items(encoded(["heif-enc", "-A", "-q", "30"] + ([] if alpha else ["--no-alpha"]) +
                                   ["IN"], png, ".avif"))
        return [None] + [items[k] for k in sorted(items)]
    opaque, clear = rgba_png(16, 12, False), rgba_png(16, 12, True)
    ftyp = iso_box(b"ftyp", b"avis\0\0\0\0avismsf1miafavif")
    for name, frames in (("seed-frames.avifs", [frame(opaque, False), frame(clear, False)]),
                         ("seed-frames-alpha.avifs", [frame(clear), frame(clear)])):
        write("avifs", name, ftyp + sequence(frames, 16, 12, len(ftyp)))
    still = encoded(["heif-enc", "-A", "--no-alpha", "-q", "30", "IN"], rgba_png(8, 6, False), ".avif")
    write("avifs", "seed-still-beside-frames.avifs",
          still + sequence([frame(opaque, False)] * 2, 16, 12, len(still)))


def jxl():
    opaque, clear = rgba_png(16, 12, False), rgba_png(16, 12, True)
    write("jxl", "seed-lossy.jxl", encoded(["cjxl", "-d", "2", "IN"], opaque, ".jxl", None))
    write("jxl", "seed-lossless-alpha.jxl", encoded(["cjxl", "-d", "0", "IN"], clear, ".jxl", None))


def exif_block():
    """A little-endian TIFF stream: IFD0 with Make, Orientation, the Exif and GPS pointers."""
    make = b"Seed Camera\0"
    ifd0, exif_ifd, gps_ifd = 8, 8 + 2 + 4 * 12 + 4, 8 + 2 + 4 * 12 + 4 + 2 + 12 + 4
    data_at = gps_ifd + 2 + 12 + 4
    out = b"II*\0" + struct.pack("<I", ifd0)
    out += struct.pack("<H", 4)
    out += struct.pack("<HHII", 0x010F, 2, len(make), data_at)
    out += struct.pack("<HHIHH", 0x0112, 3, 1, 6, 0)
    out += struct.pack("<HHII", 0x8769, 4, 1, exif_ifd)
    out += struct.pack("<HHII", 0x8825, 4, 1, gps_ifd)
    out += struct.pack("<I", 0)
    out += struct.pack("<H", 1) + struct.pack("<HHI4s", 0x9003, 2, 4, b"2024") + struct.pack("<I", 0)
    out += struct.pack("<H", 1) + struct.pack("<HHIBBBB", 0x0000, 1, 4, 2, 3, 0, 0)
    out += struct.pack("<I", 0)
    return out + make


def icc_profile():
    """A header-only RGB display profile: enough for the readers, which never parse its tags."""
    header = struct.pack(">I4sI4s4s4s", 132, b"none", 0x04300000, b"mntr", b"RGB ", b"XYZ ")
    header += b"\0" * (128 - len(header))
    return header + struct.pack(">I", 0)


XMP = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-'
       b'syntax-ns#"><rdf:Description rdf:about=""/></rdf:RDF></x:xmpmeta>')


def iso_box(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind + body


def metadata():
    """One seed per format whose reader finds all three parts: EXIF, ICC profile, XMP."""
    exif, icc = exif_block(), icc_profile()
    base = open(os.path.join(ROOT, "png", "seed-rgb.png"), "rb").read()
    parts = (chunk(b"iCCP", b"ICC profile\0\0" + zlib.compress(icc)) + chunk(b"eXIf", exif) +
             chunk(b"iTXt", b"XML:com.adobe.xmp\0\1\0\0\0" + zlib.compress(XMP)))
    write("png", "seed-metadata.png", base[:33] + parts + base[33:])

    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
    base = open(os.path.join(ROOT, "jpeg", "seed-baseline.jpg"), "rb").read()
    half = len(icc) // 2
    parts = (segment(0xE1, b"Exif\0\0" + exif) + segment(0xE2, b"ICC_PROFILE\0\1\2" + icc[:half]) +
             segment(0xE2, b"ICC_PROFILE\0\2\2" + icc[half:]) +
             segment(0xE1, b"http://ns.adobe.com/xap/1.0/\0" + XMP))
    write("jpeg", "seed-metadata.jpg", base[:2] + parts + base[2:])

    with tempfile.TemporaryDirectory() as tmp:
        names = {}
        for kind, data in (("exif", exif), ("icc", icc), ("xmp", XMP)):
            names[kind] = os.path.join(tmp, kind)
            with open(names[kind], "wb") as f:
                f.write(data)
        src = os.path.join(ROOT, "webp", "seed-lossy.webp")
        for kind in ("exif", "icc", "xmp"):
            dst = os.path.join(tmp, kind + ".webp")
            subprocess.run(["webpmux", "-set", kind, names[kind], src, "-o", dst], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            src = dst
        with open(src, "rb") as f:
            write("webp", "seed-metadata.webp", f.read())

    codestream = encoded(["cjxl", "-d", "2", "IN"], rgba_png(16, 12, False), ".jxl", None)
    if codestream[:2] == b"\xff\x0a":
        codestream = iso_box(b"jxlc", codestream)
    else:  # a container already: its boxes after the signature and ftyp
        codestream = codestream[32:]
    write("jxl", "seed-metadata.jxl",
          iso_box(b"JXL ", b"\r\n\x87\n") + iso_box(b"ftyp", b"jxl \0\0\0\0jxl ") +
          iso_box(b"Exif", b"\0\0\0\0" + exif) + codestream + iso_box(b"xml ", XMP))


def tiff_file(directories, order="<", magic=42):
    """A TIFF stream of `directories`, each a list of (tag, type, values, sub) where values is a
    list of numbers or bytes, and sub the index of a directory the entry points at (its offset is
    then the value). Directory 0 is IFD0; the others are laid out after it, values last."""
    sizes = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 7: 1, 10: 8}
    codes = {1: "B", 2: "B", 3: "H", 4: "I", 5: "II", 7: "B", 10: "ii"}
    ifd_at, at = [], 8
    for entries in directories:
        ifd_at.append(at)
        at += 2 + 12 * len(entries) + 4
    blobs, out = b"", b""
    for entries in directories:
        ifd = struct.pack(order + "H", len(entries))
        for tag, kind, values, sub in sorted(entries, key=lambda e: e[0]):
            if sub is not None:
                values = [ifd_at[sub]]
            raw = values if isinstance(values, bytes) else b"".join(
                struct.pack(order + codes[kind], *(v if isinstance(v, tuple) else (v,)))
                for v in values)
            count = len(raw) // sizes[kind]
            if len(raw) <= 4:
                field = raw + b"\0" * (4 - len(raw))
            else:
                field = struct.pack(order + "I", at + len(blobs))
                blobs += raw + b"\0" * (len(raw) & 1)
            ifd += struct.pack(order + "HHI", tag, kind, count) + field
        out += ifd + struct.pack(order + "I", 0)
    head = (b"II" if order == "<" else b"MM") + struct.pack(order + "HI", magic, 8)
    return head + out + blobs


def raw():
    """Camera raws: DNGs LibRaw develops (a CFA one turned a quarter, with a JPEG preview, EXIF and
    XMP; one whose preview is an RGB thumbnail in IFD0), and the metadata layouts of ORF, CR3, RAF
    and MRW around a small TIFF stream."""
    w, h = 32, 24  # LibRaw takes no raw below 22 pixels a side
    cfa = b"".join(struct.pack("<H", ((x * 97 + y * 61) % 4096)) for y in range(h) for x in range(w))
    ppm = b"P6\n%d %d\n255\n" % (w, h) + bytes((x * 8, y * 10, 128) [c] for y in range(h)
                                                for x in range(w) for c in range(3))
    preview = subprocess.run(["cjpeg", "-quality", "80"], input=ppm, stdout=subprocess.PIPE,
                             check=True).stdout
    xyz_to_srgb = [(32406, 10000), (-15372, 10000), (-4986, 10000), (-9689, 10000),
                   (18758, 10000), (415, 10000), (557, 10000), (-2040, 10000), (10570, 10000)]

    def raw_entries(data_at, extra):
        return [(254, 4, [0], None), (256, 4, [w], None), (257, 4, [h], None),
                (258, 3, [16], None), (259, 3, [1], None), (262, 3, [32803], None),
                (271, 2, b"Seed\0", None), (272, 2, b"Seed DNG\0", None),
                (273, 4, [data_at], None), (277, 3, [1], None), (278, 4, [h], None),
                (279, 4, [len(cfa)], None), (284, 3, [1], None), (33421, 3, [2, 2], None),
                (33422, 1, [0, 1, 1, 2], None), (50706, 1, [1, 4, 0, 0], None),
                (50708, 2, b"Seed DNG\0", None), (50717, 4, [4095], None),
                (50721, 10, xyz_to_srgb, None), (50728, 5, [(1, 1), (1, 1), (1, 1)], None),
                (50778, 3, [21], None)] + extra

    def with_data(build, *blobs):
        """The file `build(offsets)` gives, with `blobs` appended and their offsets filled in."""
        offsets = [0] * len(blobs)
        for _ in range(2):  # the offsets depend on the stream's size only
            head = build(offsets)
            at = len(head)
            for i, blob in enumerate(blobs):
                offsets[i] = at
                at += len(blob)
        return build(offsets) + b"".join(blobs)

    exif_ifd = [(0x9003, 2, b"2024:05:06 07:08:09\0", None), (0x829A, 5, [(1, 250)], None)]
    write("raw", "seed-cfa-preview-turned.dng", with_data(lambda o: tiff_file([
        raw_entries(o[0], [(274, 3, [6], None), (330, 4, [], 1), (700, 1, XMP, None),
                           (34665, 4, [], 2)]),
        [(254, 4, [1], None), (256, 4, [w], None), (257, 4, [h], None), (258, 3, [8, 8, 8], None),
         (259, 3, [7], None), (262, 3, [6], None), (273, 4, [o[1]], None), (277, 3, [3], None),
         (278, 4, [h], None), (279, 4, [len(preview)], None)],
        exif_ifd]), cfa, preview))
    thumb = bytes((x * 8, y * 10, 200)[c] for y in range(16) for x in range(24) for c in range(3))
    write("raw", "seed-rgb-thumbnail.dng", with_data(lambda o: tiff_file([
        [(254, 4, [1], None), (256, 4, [24], None), (257, 4, [16], None), (258, 3, [8, 8, 8], None),
         (259, 3, [1], None), (262, 3, [2], None), (271, 2, b"Seed\0", None),
         (272, 2, b"Seed DNG\0", None), (273, 4, [o[1]], None), (277, 3, [3], None),
         (278, 4, [16], None), (279, 4, [len(thumb)], None), (330, 4, [], 1),
         (50706, 1, [1, 4, 0, 0], None), (50708, 2, b"Seed DNG\0", None)],
        [e for e in raw_entries(o[0], []) if e[0] not in (271, 272, 50706, 50708)]]),
        cfa, thumb))

    exif = exif_block()
    write("raw", "seed-metadata.orf", tiff_file([[(271, 2, b"Seed\0", None),
                                                  (34665, 4, [], 1)], exif_ifd], magic=0x4F52))
    canon = b"\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48"
    cmt1 = tiff_file([[(271, 2, b"Seed\0", None), (272, 2, b"Seed CR3\0", None)]])
    cmt2 = tiff_file([exif_ifd])
    write("raw", "seed-metadata.cr3", iso_box(b"ftyp", b"crx \0\0\0\1crx isom") +
          iso_box(b"moov", iso_box(b"uuid", canon + iso_box(b"CMT1", cmt1) +
                                   iso_box(b"CMT2", cmt2))))
    base = open(os.path.join(ROOT, "jpeg", "seed-baseline.jpg"), "rb").read()
    jpeg = base[:2] + b"\xff\xe1" + struct.pack(">H", len(exif) + 8) + b"Exif\0\0" + exif + base[2:]
    header = b"FUJIFILMCCD-RAW 0201FF383501" + b"\0" * (84 - 28)
    write("raw", "seed-metadata.raf", header + struct.pack(">II", 100, len(jpeg)) +
          b"\0" * 8 + jpeg)
    ttw = b"\0TTW" + struct.pack(">I", len(exif)) + exif
    write("raw", "seed-metadata.mrw", b"\0MRM" + struct.pack(">I", len(ttw)) + ttw)


def ini():
    write("ini", "seed-photo-list.ini",
          b"[PhotoSection0]\r\nPhoto=IMG_01.jpg\r\nPath=/photos/\r\n"
          b"[PhotoSection1]\r\nPhoto= \"quoted name\" \r\nPath=/photos/\r\n")
    write("ini", "seed-resize-list.ini",
          b"\xef\xbb\xbf; resize list\n[ResizeSection0]\nWidth=800\nHeight=$258\n"
          b"SameSizeAsTheOriginalPhoto=0\nKeepAspectRatio=1\nSaveToOriginalPhotoDirectory=0\n"
          b"SavePath=/out/\nSameFileFormatAsTheOriginalPhoto=1\nFileFormat=PNG\n"
          b"[resizesection0]\nwidth=1\n")


def integers():
    for i, text in enumerate([b"800", b"  -2147483648", b"$7fffffff", b"0x1F", b"2147483648", b"12a"]):
        write("int", "seed-%d.txt" % i, text)


if __name__ == "__main__":
    for make in (bmp, png, gif, ico, tiff, wmf, emf, jpeg, webp, heif, avifs, jxl, metadata, raw,
                 ini, integers):
        make()
