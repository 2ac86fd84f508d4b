#!/usr/bin/env python3
"""Writes tests/data/hostile/: tiny files whose headers claim huge pictures, rows, chunks, strips or
tiles that their data cannot fill. Each is named after what it claims. The memory test decodes each
one with the real pixel limit and checks that the decode stays within a small bound; the fuzz
script takes them as seeds too. The files are committed; run this again only to change them."""

import os
import struct
import subprocess
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "hostile")
SIDE = 16384  # 16384 x 16384 is exactly the pixel limit of 2^28


def write(name, data):
    os.makedirs(ROOT, exist_ok=True)
    with open(os.path.join(ROOT, name), "wb") as f:
        f.write(data)


def chunk(kind, body, length=None):
    head = struct.pack(">I", len(body) if length is None else length) + kind
    return head + body + struct.pack(">I", zlib.crc32(kind + body))


def png_file(width, height, depth, colour, idat):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", idat) +
            chunk(b"IEND", b""))


def png():
    # One row of 2^28 pixels at 8 bytes each: 2 GiB a row, from 68 bytes.
    wide = png_file(1 << 28, 1, 16, 6, zlib.compress(b"\0" * 8))
    write("png_268435456x1_rgba16.png", wide)
    # A text chunk that says it holds 2 GiB; the file ends inside it.
    ihdr = struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)
    write("png_text_chunk_of_2_gib.png",
          b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + struct.pack(">I", 0x7FFFFFFF) + b"tEXtkey\0")
    # The whole picture at the limit, 4 bytes a pixel, from a few bytes of image data.
    write("png_16384x16384_rgba_cut.png", png_file(SIDE, SIDE, 8, 6, zlib.compress(b"\0" * 64)))
    return wide


def info_header(width, height, bpp, compression, colours=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, 0, 0, 0, colours, 0)


def bmp_file(dib, bits_offset):
    return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, bits_offset) + dib


def bmp():
    palette = b"\x00\x00\xff\x00" + b"\xff\x00\x00\x00"
    # 32 bits, 256 x 1048576 (the pixel limit), with the rows of 16 KiB of data: 16 rows.
    tall = info_header(256, 1 << 20, 32, 0) + bytes(range(256)) * 64
    write("bmp_256x1048576_data_for_16_rows.bmp", bmp_file(tall, 14 + 40))
    # RLE8 streams that end the picture at once, and that jump to its last row by deltas before
    # their one run: every other pixel is left to colour 0.
    write("bmp_rle8_16384x16384_ends_at_once.bmp",
          bmp_file(info_header(SIDE, SIDE, 8, 1, 2) + palette + bytes([0, 1]), 14 + 40 + 8))
    deltas = bytes([0, 2, 0, 255]) * (SIDE // 255) + bytes([0, 2, 0, SIDE % 255 - 1])
    write("bmp_rle8_16384x16384_deltas_to_the_last_row.bmp",
          bmp_file(info_header(SIDE, SIDE, 8, 1, 2) + palette + deltas + bytes([1, 1, 0, 1]),
                   14 + 40 + 8))
    # RLE8: one run of 255 pixels, then the stream ends without an end-of-bitmap code.
    rle = info_header(SIDE, SIDE, 8, 1, 2) + palette + bytes([255, 1])
    write("bmp_rle8_16384x16384_cut.bmp", bmp_file(rle, 14 + 40 + 8))
    # Uncompressed 24 bits with one pixel of data: less than a row, so nothing to show.
    plain = info_header(SIDE, SIDE, 24, 0) + b"\x10\x20\x30"
    write("bmp_16384x16384_one_pixel_of_data.bmp", bmp_file(plain, 14 + 40))
    return rle


def ico(png_entry):
    def ico_file(entry):
        return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32,
                                                          len(entry), 6 + 16) + entry
    write("ico_png_entry_268435456x1_rgba16.ico", ico_file(png_entry))
    # A 32-bit bitmap entry of 16384 x 16384 (the height counts the mask rows too) without pixels.
    write("ico_dib_entry_16384x16384_no_pixels.ico",
          ico_file(info_header(SIDE, 2 * SIDE, 32, 0) + b"\x01\x02\x03\x04"))


def gif():
    def screen(width, height):
        return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80, 0, 0) +
                b"\0\0\0\xff\xff\xff")

    def image(left, top, width, height):
        return b"\x2c" + struct.pack("<HHHHB", left, top, width, height, 0)

    # A 16384 x 16384 screen and a full-screen image whose data ends after a few codes.
    write("gif_16384x16384_cut_in_image.gif",
          screen(SIDE, SIDE) + image(0, 0, SIDE, SIDE) + b"\x02\x04\x84\x8f\xa9\xcb")
    # LZW code size 2, then one data block of the codes clear (4), index 0 and end (5), three
    # bits each from the lowest bit up, and the terminator.
    one_pixel = b"\x02" + b"\x02\x44\x01" + b"\0"
    # A 4080 x 65535 screen (a GiB) around an image without pixels, and around one pixel.
    write("gif_4080x65535_screen_around_an_empty_image.gif",
          screen(4080, 65535) + image(0, 0, 0, 0) + one_pixel + b"\x3b")
    write("gif_4080x65535_screen_around_a_1x1_image.gif",
          screen(4080, 65535) + image(7, 7, 1, 1) + one_pixel + b"\x3b")
    # A full-screen image whose data ends (end code) after its first pixel.
    write("gif_16384x16384_image_ends_after_one_pixel.gif",
          screen(SIDE, SIDE) + image(0, 0, SIDE, SIDE) + one_pixel + b"\x3b")


def tiff_file(entries, data):
    """Little-endian TIFF with one directory of (tag, type, count, value) and `data` after it;
    a value of None is the offset of `data`."""
    ifd_size = 2 + 12 * len(entries) + 4
    data_at = 8 + ifd_size
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in sorted(entries):
        if value is None:
            value = data_at
        ifd += struct.pack("<HHI", tag, kind, count) + (
            struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    return b"II*\0" + struct.pack("<I", 8) + ifd + b"\0\0\0\0" + data


def tiff():
    rgb = [(258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2), (277, 3, 1, 3)]
    # A 16 x 16 picture stored in one Deflate tile of 16384 x 16384 (768 MiB when decoded).
    tile = zlib.compress(bytes(3 * 16 * 16))
    write("tiff_16x16_in_a_16384x16384_tile.tif",
          tiff_file([(258, 3, 1, 8), (259, 3, 1, 8), (262, 3, 1, 2), (277, 3, 1, 3),
                     (256, 3, 1, 16), (257, 3, 1, 16), (322, 3, 1, SIDE), (323, 3, 1, SIDE),
                     (324, 4, 1, None), (325, 4, 1, len(tile))], tile))
    # 16384 x 16384 in one strip of which 48 bytes are present.
    write("tiff_16384x16384_one_strip_cut.tif",
          tiff_file(rgb + [(256, 3, 1, SIDE), (257, 3, 1, SIDE), (273, 4, 1, None),
                           (278, 3, 1, SIDE), (279, 4, 1, 3 * SIDE * SIDE)], bytes(48)))
    # The same in one Deflate strip that inflates to a few rows.
    deflated = zlib.compress(bytes(3 * SIDE * 4))
    write("tiff_16384x16384_deflate_strip_cut.tif",
          tiff_file([(258, 3, 1, 8), (259, 3, 1, 8), (262, 3, 1, 2), (277, 3, 1, 3),
                     (256, 3, 1, SIDE), (257, 3, 1, SIDE), (273, 4, 1, None),
                     (278, 3, 1, SIDE), (279, 4, 1, len(deflated))], deflated))


def jpeg():
    ppm = b"P6\n16 16\n255\n" + bytes(range(256)) * 3
    for name, args in (("jpeg_16384x16384_baseline_cut.jpg", []),
                       ("jpeg_16384x16384_progressive_cut.jpg", ["-progressive"])):
        data = bytearray(subprocess.run(["cjpeg", "-quality", "90"] + args, input=ppm,
                                        stdout=subprocess.PIPE, check=True).stdout)
        # Claim 16384 x 16384 in the frame header, and cut the file two bytes into the data of
        # its first scan.
        sof = data.find(b"\xff\xc2" if args else b"\xff\xc0")
        data[sof + 5:sof + 9] = struct.pack(">HH", SIDE, SIDE)
        sos = data.find(b"\xff\xda")
        write(name, bytes(data[:sos + 2 + struct.unpack(">H", data[sos + 2:sos + 4])[0] + 2]))


def dng(width, height, data, stated_bytes, pattern_colours=4):
    """A DNG of a 16-bit colour filter array that claims width x height, `stated_bytes` of it in
    one strip of which `data` is present; every value sits in its entry, but for a pattern of more
    than 4 colours, which is read from the strip's data."""
    entries = [(254, 4, 1, b"\0\0\0\0"), (256, 4, 1, struct.pack("<I", width)),
               (257, 4, 1, struct.pack("<I", height)), (258, 3, 1, b"\x10\0\0\0"),
               (259, 3, 1, b"\1\0\0\0"), (262, 3, 1, struct.pack("<HH", 32803, 0)),
               (273, 4, 1, None), (277, 3, 1, b"\1\0\0\0"),
               (278, 4, 1, struct.pack("<I", height)), (279, 4, 1, struct.pack("<I", stated_bytes)),
               (33421, 3, 2, b"\2\0\2\0"),
               (33422, 1, pattern_colours, b"\0\1\1\2" if pattern_colours <= 4 else None),
               (50706, 1, 4, b"\1\4\0\0"), (50717, 4, 1, struct.pack("<I", 4095))]
    data_at = 8 + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHI", tag, kind, count) + (
            struct.pack("<I", data_at) if value is None else value)
    return b"II*\0" + struct.pack("<I", 8) + ifd + b"\0\0\0\0" + data


def raw():
    # Beyond what LibRaw takes (its sides stop at 65535), beyond the pixel limit, and within both
    # but with a few bytes where 24 MB of sensor data belong.
    write("dng_100000x100000_cfa.dng", dng(100000, 100000, bytes(64), 2 * 100000 * 100000 % 2**32))
    write("dng_60000x40000_cfa.dng", dng(60000, 40000, bytes(64), 2 * 60000 * 40000 % 2**32))
    write("dng_4000x3000_cfa_of_64_bytes.dng", dng(4000, 3000, bytes(64), 2 * 4000 * 3000))
    # A pattern of 36 colours on a 2 x 2 repeat, which LibRaw 0.20 takes for a 6 x 6 one and then
    # reads far outside its memory.
    write("dng_cfa_pattern_of_36_on_a_2x2_repeat.dng",
          dng(4000, 3000, bytes(64), 2 * 4000 * 3000, pattern_colours=36))


def emf(rle_dib):
    # A StretchDIBits record holding the cut RLE8 bitmap (info header, colours, two bytes of RLE).
    bmi = rle_dib[:40 + 8]
    bits = rle_dib[40 + 8:] + b"\0\0"
    stretch = struct.pack("<II4i6iIIIIIIii", 81, 80 + len(bmi) + len(bits), 0, 0, 99, 69,
                          0, 0, 0, 0, SIDE, SIDE, 80, len(bmi), 80 + len(bmi), len(bits),
                          0, 0xCC0020, 100, 70)
    record = stretch + bmi + bits
    eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
    size = 88 + len(record) + len(eof)
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 88, 0, 0, 99, 69, 0, 0, 2646, 1852,
                         0x464D4520, 0x10000, size, 3, 1, 0, 0, 0, 0, 1024, 768, 271, 203)
    write("emf_rle8_bitmap_16384x16384_cut.emf", header + record + eof)


if __name__ == "__main__":
    wide_png = png()
    rle = bmp()
    ico(wide_png)
    gif()
    tiff()
    jpeg()
    emf(rle)
    raw()
