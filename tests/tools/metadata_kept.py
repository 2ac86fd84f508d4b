#!/usr/bin/python3
"""What a resized file keeps of its photo's metadata, read back by an independent reader (exiftool).

Makes one photo per format that holds metadata (JPEG, PNG, TIFF, WebP, HEIC, AVIF, JPEG XL), gives
each the same EXIF (camera, date, orientation, GPS position, a thumbnail), ICC profile and XMP with
exiftool, resizes them with pixtrel-batch into every written format under each Metadata choice, and
reads every output back with exiftool. Also an AVIF that states its colours by code points (Display
P3) rather than a profile, and a photo whose EXIF is broken.
Usage: metadata_kept.py PIXTREL_BATCH WORK_DIR
Exits 77 (skipped) when exiftool, Pillow or an encoder tool is missing.
"""
import json
import os
import shutil
import struct
import subprocess
import sys

try:
    from PIL import Image
except ImportError:
    print("Pillow is not installed (python3-pil)")
    sys.exit(77)

for tool in ("exiftool", "heif-enc", "cjxl"):
    if shutil.which(tool) is None:
        print(tool + " is not installed")
        sys.exit(77)

BATCH, WORK = sys.argv[1], sys.argv[2]
MODEL = "Pixtrel Test Camera 7"
DATE = "2024:05:06 07:08:09"
TITLE = "A photo with its metadata"
W, H = 60, 40  # the stored pixels; JPEG and TIFF photos say orientation 6, so they stand 40 x 60


def icc_profile(description):
    """A small RGB display profile (ICC v2: primaries, D50 white, gamma 2.2 curves)."""

    def s15(v):
        return struct.pack(">i", round(v * 65536))

    def xyz(x, y, z):
        return b"XYZ " + bytes(4) + s15(x) + s15(y) + s15(z)

    desc = description.encode() + b"\0"
    tags = [
        (b"desc", b"desc" + bytes(4) + struct.pack(">I", len(desc)) + desc + bytes(4 + 4 + 2 + 1 + 67)),
        (b"wtpt", xyz(0.9642, 1.0, 0.8249)),
        (b"rXYZ", xyz(0.5151, 0.2412, -0.0011)),
        (b"gXYZ", xyz(0.2920, 0.6922, 0.0419)),
        (b"bXYZ", xyz(0.1571, 0.0666, 0.7841)),
        (b"rTRC", b"curv" + bytes(4) + struct.pack(">IH", 1, 0x0233) + bytes(2)),
        (b"gTRC", b"curv" + bytes(4) + struct.pack(">IH", 1, 0x0233) + bytes(2)),
        (b"bTRC", b"curv" + bytes(4) + struct.pack(">IH", 1, 0x0233) + bytes(2)),
        (b"cprt", b"text" + bytes(4) + b"No copyright\0"),
    ]
    table_size = 4 + 12 * len(tags)
    offset = 128 + table_size
    table, data = struct.pack(">I", len(tags)), b""
    for sig, body in tags:
        body += bytes(-len(body) % 4)
        table += sig + struct.pack(">II", offset + len(data), len(body))
        data += body
    size = offset + len(data)
    header = (struct.pack(">I", size) + bytes(4) + bytes([2, 0x10, 0, 0]) + b"mntr" + b"RGB " +
              b"XYZ " + bytes(12) + b"acsp" + bytes(4) + bytes(4) + bytes(8) + bytes(8) + bytes(4) +
              s15(0.9642) + s15(1.0) + s15(0.8249) + bytes(4) + bytes(44))
    assert len(header) == 128
    return header + table + data


def run(args, **kw):
    result = subprocess.run(args, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        sys.exit("%s failed (%d): %s%s" % (args[0], result.returncode, result.stdout, result.stderr))
    return result.stdout


def exiftool_json(paths):
    out = run(["exiftool", "-j", "-G1", "-a", "-n"] + paths)
    return {os.path.basename(entry["SourceFile"]): entry for entry in json.loads(out)}


def exiftool_problems(paths):
    """Every warning and error exiftool's validation finds, by file name."""
    out = run(["exiftool", "-a", "-s", "-validate", "-Warning", "-Error"] + paths)
    problems = {os.path.basename(p): [] for p in paths}
    name = os.path.basename(paths[0]) if len(paths) == 1 else None  # no headers for one file
    for line in out.splitlines():
        if line.startswith("======== "):
            name = os.path.basename(line[9:])
        elif line.startswith(("Warning", "Error")) and name is not None:
            key, _, text = line.partition(":")
            problems[name].append(key.strip() + ": " + text.strip())
    return problems


def tag(info, name):
    """The value of a tag in whichever group it was found."""
    for key, value in info.items():
        if key.split(":")[-1] == name:
            return value
    return None


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    photos = os.path.join(WORK, "photos")
    os.makedirs(photos)
    icc = icc_profile("Pixtrel test RGB")
    icc_path = os.path.join(WORK, "test.icc")
    with open(icc_path, "wb") as f:
        f.write(icc)
    pixels = Image.new("RGB", (W, H))
    pixels.putdata([(x * 4, y * 6, 128) for y in range(H) for x in range(W)])
    png = os.path.join(WORK, "pixels.png")
    pixels.save(png)
    # The HEIF and JPEG XL encoders take the profile from their input; exiftool cannot add one.
    png_icc = os.path.join(WORK, "pixels_icc.png")
    pixels.save(png_icc, icc_profile=icc)
    thumb = os.path.join(WORK, "thumb.jpg")
    pixels.resize((12, 8)).save(thumb, quality=80)

    # The photos: pixels from each format's own encoder, then the same metadata written by exiftool.
    def webp(path):
        run([BATCH, "--color=never", "-p", "100", "-f", "webp", "-o", WORK, png])
        shutil.move(os.path.join(WORK, "pixels__100Percent.webp"), path)

    made = {
        "jpg": lambda p: pixels.save(p, quality=95),
        "png": lambda p: pixels.save(p),
        "tif": lambda p: pixels.save(p),
        "webp": webp,
        "heic": lambda p: run(["heif-enc", "-q", "90", "-o", p, png_icc]),
        "avif": lambda p: run(["heif-enc", "-A", "-q", "90", "-o", p, png_icc]),
        "jxl": lambda p: run(["cjxl", "-d", "0", png_icc, p]),
    }
    for ext, make in made.items():
        make(os.path.join(photos, "photo_" + ext + "." + ext))
    common = ["-m", "-overwrite_original", "-Make=Pixtrel", "-Model=" + MODEL,
              "-DateTimeOriginal=" + DATE, "-GPSLatitude=48.8584", "-GPSLatitudeRef=N",
              "-GPSLongitude=2.2945", "-GPSLongitudeRef=E", "-XMP-dc:Title=" + TITLE,
              "-ExifIFD:ExifImageWidth=%d" % W, "-ExifIFD:ExifImageHeight=%d" % H]
    for ext in made:
        path = os.path.join(photos, "photo_" + ext + "." + ext)
        extra = []
        if ext in ("jpg", "tif"):
            extra = ["-Orientation#=6"]
        if ext == "jpg":
            extra += ["-ThumbnailImage<=" + thumb]
        if ext not in ("heic", "avif", "jxl"):
            extra += ["-ICC_Profile<=" + icc_path]
        run(["exiftool"] + common + extra + [path])
    # Display P3 by code points: the output gets a profile equivalent to them. The encoder writes
    # code points of its own; they are set in place (primaries 12, transfer 13).
    p3 = os.path.join(photos, "photo_p3.avif")
    run(["heif-enc", "-A", "-q", "90", "-o", p3, png])
    with open(p3, "rb") as f:
        data = bytearray(f.read())
    at = data.index(b"colrnclx") + 8
    data[at:at + 4] = struct.pack(">HH", 12, 13)
    with open(p3, "wb") as f:
        f.write(data)
    # EXIF whose IFD0 says it has more entries than the block holds: read what can be read.
    broken = os.path.join(photos, "photo_broken.jpg")
    pixels.save(broken, quality=95, exif=bytes.fromhex("4d4d002a00000008") + b"\xff\xf0" +
                struct.pack(">HHII", 0x0110, 2, 6, 0x16) + b"Model\0")

    out = os.path.join(WORK, "out")
    entries = []
    for fmt in ("jpg", "png", "webp", "avif", "bmp"):
        entries += ["-p", "100", "-f", fmt, "--metadata=keep", "-o", os.path.join(out, "keep")]
    entries += ["-p", "50", "-f", "jpg", "--metadata=keepwithoutlocation", "-o",
                os.path.join(out, "noloc")]
    entries += ["-p", "100", "-f", "jpg", "-o", os.path.join(out, "none")]
    sources = sorted(os.listdir(photos))
    run([BATCH, "--color=never"] + entries + [os.path.join(photos, s) for s in sources])

    failures = []

    def check(what, got, expected):
        if got != expected:
            failures.append("%s: %r, expected %r" % (what, got, expected))

    for kind in ("keep", "noloc", "none"):
        names = sorted(os.listdir(os.path.join(out, kind)))
        infos = exiftool_json([os.path.join(out, kind, n) for n in names])
        problems = exiftool_problems([os.path.join(out, kind, n) for n in names])
        for name in names:
            info = infos[name]
            source = name.split("__")[0]
            fmt = name.rsplit(".", 1)[1]
            src_ext = source.split("_")[1]
            what = kind + "/" + name
            # A tag the EXIF standard asks for that the photo never had is not ours to invent.
            for problem in problems[name]:
                if not problem.startswith("Warning: Missing required"):
                    check(what, problem, None)
            upright = (40, 60) if src_ext in ("jpg", "tif") else (W, H)
            scale = 2 if kind == "noloc" else 1
            size = (upright[0] // scale, upright[1] // scale)
            carries = kind != "none" and fmt != "bmp"
            if not carries:
                for t in ("Model", "GPSLatitude", "ProfileDescription", "Title", "Orientation"):
                    check(what + " " + t, tag(info, t), None)
                continue
            if src_ext == "p3":
                check(what + " colour space", tag(info, "ColorSpaceData"), "RGB ")
                check(what + " profile", tag(info, "ProfileDescription") is not None, True)
                continue
            if src_ext == "broken":
                continue  # only whole: read back without a warning, as checked above
            check(what + " Model", tag(info, "Model"), MODEL)
            check(what + " DateTimeOriginal", tag(info, "DateTimeOriginal"), DATE)
            check(what + " Orientation", tag(info, "Orientation"), 1)
            check(what + " size", (tag(info, "ExifImageWidth"), tag(info, "ExifImageHeight")), size)
            check(what + " thumbnail", tag(info, "ThumbnailImage") or tag(info, "ThumbnailOffset"),
                  None)
            check(what + " GPS", tag(info, "GPSLatitude") is not None, kind == "keep")
            check(what + " Title", tag(info, "Title"), TITLE)
            path = os.path.join(out, kind, name)
            got = subprocess.run(["exiftool", "-b", "-ICC_Profile", path], capture_output=True).stdout
            check(what + " ICC profile bytes", got == icc, True)
    # A lossy JPEG XL photo made from pixels in a profile of their own is stored in absolute
    # colours; decoded, its grey 128 (gamma 2.2) is sRGB 129, not the linear 56.
    grey = os.path.join(WORK, "grey.png")
    Image.new("RGB", (16, 16), (128, 128, 128)).save(grey, icc_profile=icc)
    os.makedirs(os.path.join(WORK, "grey"))
    run(["cjxl", "-d", "1", grey, os.path.join(WORK, "grey", "grey.jxl")])
    run([BATCH, "--color=never", "-p", "100", "-f", "png", os.path.join(WORK, "grey", "grey.jxl")])
    decoded = Image.open(os.path.join(WORK, "grey", "grey-100Percent.png")).convert("RGB")
    check("lossy JPEG XL grey", [abs(v - 129) <= 3 for v in decoded.getpixel((8, 8))],
          [True] * 3)

    for f in failures:
        print(f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
