#!/usr/bin/python3
"""What a resized file keeps of its photo's metadata, read back by an independent reader (exiftool).

Makes one photo per format that holds metadata (JPEG, PNG, TIFF, WebP, HEIC, AVIF, JPEG XL), gives
each the same EXIF (camera, date, orientation, GPS position, a thumbnail), ICC profile and XMP with
exiftool, resizes them with pixtrel-batch into every written format under each Metadata choice, and
reads every output back with exiftool. Also an AVIF that states its colours by code points (Display
P3) rather than a profile, and a photo whose EXIF is broken. Then a table of photos with their
location in each place a photo keeps it (EXIF GPS, a maker note, GeoTIFF, IPTC, XMP under every
schema, prefix and form), of which no output without location may keep anything.
Usage: metadata_kept.py PIXTREL_BATCH WORK_DIR
Exits 77 (skipped) when exiftool, Pillow or an encoder tool is missing.
"""
import json
import os
import re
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
# The formats written; BMP and GIF files carry no metadata.
WRITTEN = ("jpg", "png", "webp", "avif", "bmp", "tif", "heic", "jxl", "gif")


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


def jxl_profile(path):
    """The profile a JPEG XL file states for its original colours, as djxl reads it."""
    icc = path + ".icc"
    run(["djxl", path, path + ".png", "--orig_icc_out=" + icc])
    with open(icc, "rb") as f:
        return f.read()


def tag(info, name):
    """The value of a tag in whichever group it was found."""
    for key, value in info.items():
        if key.split(":")[-1] == name:
            return value
    return None


# Where a photo may record where it was taken. Values no other tag of the outputs holds, so that
# finding one in an exiftool reading is finding the location.
LAT, LON = "47.123456", "8.654321"
PLACES = ("Sentinelville", "Testshire", "Placeland", "Quayside")
# Tag names exiftool gives to location, in any group.
LOCATION_TAG = re.compile(
    r"gps|latitude|longitude|longtitude|altitude|city|country|province|^state$|location|"
    r"worldregion|cell|makernote|tiepoint|pixelscale|geotiff", re.IGNORECASE)

XMP_FORMS = """<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
 <rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'
   xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:e='http://ns.adobe.com/exif/1.0/'
   xmlns:ex='http://cipa.jp/exif/1.0/' xmlns:dji='http://www.dji.com/drone-dji/1.0/'
   xmlns:ps='http://ns.adobe.com/photoshop/1.0/' xmlns:GPano='http://ns.google.com/photos/1.0/panorama/'
   xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/'
   xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'
   xmp:Rating='3' e:GPSLatitude='47,7.40736N' dji:GpsLatitude='%(lat)s' dji:GpsLongtitude='%(lon)s'
   dji:AbsoluteAltitude='+512.25' dji:FlightXSpeed='1.5' ps:City='%(city)s'
   GPano:PoseHeadingDegrees='270' Iptc4xmpCore:CountryCode='QZ'>
  <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Kept title</rdf:li></rdf:Alt></dc:title>
  <e:GPSLongitude>8,39.25926E</e:GPSLongitude>
  <ex:GPSHPositioningError>3</ex:GPSHPositioningError>
  <dji:GPSLatitude>%(lat)s</dji:GPSLatitude><dji:Longitude>%(lon)s</dji:Longitude>
  <dji:RelativeAltitude>+30.5</dji:RelativeAltitude><dji:LRFTargetLat>%(lat)s</dji:LRFTargetLat>
  <State xmlns='http://ns.adobe.com/photoshop/1.0/'>%(state)s</State>
  <ps:Country>%(country)s</ps:Country>
  <Iptc4xmpCore:Location>%(sub)s</Iptc4xmpCore:Location>
  <Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li><rdf:Description Iptc4xmpExt:City='%(city)s'
    e:GPSLatitude='47,7.40736N'/></rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>
  <Iptc4xmpExt:LocationCreated rdf:parseType='Resource'>
   <Iptc4xmpExt:Sublocation>%(sub)s</Iptc4xmpExt:Sublocation>
   <Iptc4xmpExt:ProvinceState>%(state)s</Iptc4xmpExt:ProvinceState>
  </Iptc4xmpExt:LocationCreated>
  <Pose:Latitude xmlns:Pose='http://ns.google.com/photos/dd/1.0/pose/'>%(lat)s</Pose:Latitude>
  <prism:location xmlns:prism='http://prismstandard.org/namespaces/basic/3.0/'>%(sub)s</prism:location>
  <mediapro:Location xmlns:mediapro='http://ns.iview-multimedia.com/mediapro/1.0/'>%(sub)s</mediapro:Location>
 </rdf:Description>
</rdf:RDF></x:xmpmeta>
<?xpacket end='w'?>""" % {"lat": LAT, "lon": LON, "city": PLACES[0], "state": PLACES[1],
                          "country": PLACES[2], "sub": PLACES[3]}


def webp_photo(path):
    """The test pixels as a WebP file at `path`, by our own encoder."""
    run([BATCH, "--color=never", "-p", "100", "-f", "webp", "-o", WORK,
         os.path.join(WORK, "pixels.png")])
    shutil.move(os.path.join(WORK, "pixels__100Percent.webp"), path)


def maker_note_exif(note):
    """A TIFF stream with Make and an Exif directory holding only a maker note."""
    make = b"Pixtrel\0"
    ifd0, exif_at = 8, 8 + 2 + 2 * 12 + 4
    data_at = exif_at + 2 + 12 + 4
    return (b"MM\0\x2a" + struct.pack(">IH", ifd0, 2) +
            struct.pack(">HHII", 0x010F, 2, len(make), data_at) +
            struct.pack(">HHII", 0x8769, 4, 1, exif_at) + bytes(4) +
            struct.pack(">H", 1) + struct.pack(">HHII", 0x927C, 7, len(note), data_at + len(make)) +
            bytes(4) + make + note)


def location_table(pixels, failures):
    """Each photo keeps its location in one place; outputs without location keep none of it."""
    photos = os.path.join(WORK, "places")
    os.makedirs(photos)
    kept = ["-XMP-dc:Title=Kept title", "-XMP-xmp:Rating=3"]
    # name: (source format, exiftool arguments, whether Keep carries the location)
    rows = {
        "exif_gps": ("png", ["-GPSLatitude=" + LAT, "-GPSLatitudeRef=N", "-GPSLongitude=" + LON,
                             "-GPSLongitudeRef=E", "-GPSAltitude=512", "-GPSAreaInformation=" +
                             PLACES[0]] + kept, True),
        "maker_note": ("jpg", kept, True),
        "geotiff": ("tif", ["-ModelTiePoint=0 0 0 %s %s 0" % (LON, LAT),
                            "-PixelScale=0.001 0.001 0"] + kept, False),
        "iptc_iim": ("jpg", ["-IPTC:City=" + PLACES[0], "-IPTC:Province-State=" + PLACES[1],
                             "-IPTC:Country-PrimaryLocationName=" + PLACES[2],
                             "-IPTC:Sub-location=" + PLACES[3]] + kept, False),
        "xmp_by_tag": ("webp", [
            "-XMP-exif:GPSLatitude=" + LAT, "-XMP-exif:GPSLongitude=" + LON,
            "-XMP-exif:GPSAltitude=512", "-XMP-photoshop:City=" + PLACES[0],
            "-XMP-photoshop:State=" + PLACES[1], "-XMP-photoshop:Country=" + PLACES[2],
            "-XMP-iptcCore:Location=" + PLACES[3], "-XMP-iptcCore:CountryCode=QZ",
            "-XMP-iptcExt:LocationShownCity=" + PLACES[0],
            "-XMP-iptcExt:LocationCreatedGPSLatitude=" + LAT,
            "-XMP-iptcExt:LocationCreatedWorldRegion=" + PLACES[2],
            "-XMP-drone-dji:GPSLatitude=" + LAT, "-XMP-drone-dji:GPSLongtitude=" + LON,
            "-XMP-drone-dji:Latitude=" + LAT, "-XMP-drone-dji:Longitude=" + LON,
            "-XMP-drone-dji:AbsoluteAltitude=+512", "-XMP-drone-dji:RelativeAltitude=+30",
            "-XMP-drone-dji:FlightXSpeed=1.5", "-XMP-xmpDM:ShotLocation=" + PLACES[3],
            "-XMP-cell:CellTowerID=4711", "-XMP-GPano:PoseHeadingDegrees=270"] + kept, True),
        "xmp_forms": ("jpg", None, True),
    }
    packet = os.path.join(WORK, "forms.xmp")
    with open(packet, "w") as f:
        f.write(XMP_FORMS)
    for name, (ext, args, _) in rows.items():
        path = os.path.join(photos, name + "." + ext)
        if name == "maker_note":
            note = ("GPS %s N %s E %s" % (LAT, LON, PLACES[0])).encode()
            pixels.save(path, quality=95, exif=b"Exif\0\0" + maker_note_exif(note))
        elif ext == "webp":
            webp_photo(path)
        else:
            pixels.save(path)
        run(["exiftool", "-m", "-q", "-overwrite_original"] +
            (args if args is not None else ["-xmp<=" + packet]) + [path])

    out = os.path.join(WORK, "places_out")
    entries = []
    for kind, choice in (("noloc", "keepwithoutlocation"), ("keep", "keep")):
        for fmt in WRITTEN:
            if fmt in ("bmp", "gif"):
                continue
            entries += ["-p", "100", "-f", fmt, "--metadata=" + choice, "-o",
                        os.path.join(out, kind)]
    run([BATCH, "--color=never"] + entries +
        [os.path.join(photos, n) for n in sorted(os.listdir(photos))])

    for kind in ("noloc", "keep"):
        names = sorted(os.listdir(os.path.join(out, kind)))
        readings = exiftool_lines([os.path.join(out, kind, n) for n in names])
        for name in names:
            row = name.split("__")[0]
            what = "places/%s/%s" % (kind, name)
            lines = readings[name]
            found = [l for l in lines if LOCATION_TAG.search(l[1])
                     or any(v in l[2] for v in (LAT[:7], LON[:6]) + PLACES)]
            if kind == "noloc":
                for group, tag, value in found:
                    failures.append("%s keeps %s %s: %s" % (what, group, tag, value))
            elif rows[row][2]:
                # The location the photo had reaches an output that keeps it, so finding none
                # above is not for want of looking.
                if not found:
                    failures.append("%s: no location read back" % what)
            values = {tag: value for _, tag, value in lines}
            if values.get("Title") != "Kept title":
                failures.append("%s Title: %r" % (what, values.get("Title")))
            if values.get("Rating") != "3":
                failures.append("%s Rating: %r" % (what, values.get("Rating")))
            if row in ("xmp_by_tag", "xmp_forms"):
                for tag, value in (("FlightXSpeed", "1.5"), ("PoseHeadingDegrees", "270")):
                    if values.get(tag) != value:
                        failures.append("%s %s: %r" % (what, tag, values.get(tag)))


def exiftool_lines(paths):
    """`exiftool -a -G1 -s -n` of each file, as (group, tag, value) by file name."""
    out = run(["exiftool", "-a", "-G1", "-s", "-n"] + paths)
    lines = {os.path.basename(p): [] for p in paths}
    name = os.path.basename(paths[0]) if len(paths) == 1 else None
    for line in out.splitlines():
        match = re.match(r"\[([^\]]*)\]\s+(\S+)\s*: ?(.*)$", line)
        if line.startswith("======== "):
            name = os.path.basename(line[9:])
        elif match and name is not None:
            lines[name].append(match.groups())
    return lines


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
    made = {
        "jpg": lambda p: pixels.save(p, quality=95),
        "png": lambda p: pixels.save(p),
        "tif": lambda p: pixels.save(p),
        "webp": webp_photo,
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
    for fmt in WRITTEN:
        entries += ["-p", "100", "-f", fmt, "--metadata=keep", "-o", os.path.join(out, "keep")]
    for fmt in WRITTEN:
        entries += ["-p", "50", "-f", fmt, "--metadata=keepwithoutlocation", "-o",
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
                # exiftool's check knows the compressions of TIFF 6.0, which Deflate came after.
                deflate = fmt == "tif" and problem.endswith("IFD0 tag 0x0103 Compression")
                if not problem.startswith("Warning: Missing required") and not deflate:
                    check(what, problem, None)
            upright = (40, 60) if src_ext in ("jpg", "tif") else (W, H)
            scale = 2 if kind == "noloc" else 1
            size = (upright[0] // scale, upright[1] // scale)
            carries = kind != "none" and fmt not in ("bmp", "gif")
            if not carries:
                for t in ("Model", "GPSLatitude", "ProfileDescription", "Title", "Orientation"):
                    check(what + " " + t, tag(info, t), None)
                continue
            if src_ext == "p3":
                if fmt == "jxl":
                    check(what + " profile", len(jxl_profile(os.path.join(out, kind, name))) > 0,
                          True)
                    continue
                check(what + " colour space", tag(info, "ColorSpaceData"), "RGB ")
                check(what + " profile", tag(info, "ProfileDescription") is not None, True)
                continue
            if src_ext == "broken":
                continue  # only whole: read back without a warning, as checked above
            check(what + " Model", tag(info, "Model"), MODEL)
            check(what + " DateTimeOriginal", tag(info, "DateTimeOriginal"), DATE)
            check(what + " Orientation", tag(info, "Orientation"), 1)
            if fmt == "tif":
                # The Exif sizes are for compressed files only; a TIFF's own tags give its size.
                check(what + " size", (tag(info, "ImageWidth"), tag(info, "ImageHeight")), size)
                check(what + " Exif size", tag(info, "ExifImageWidth"), None)
            else:
                check(what + " size", (tag(info, "ExifImageWidth"), tag(info, "ExifImageHeight")),
                      size)
            check(what + " thumbnail", tag(info, "ThumbnailImage") or tag(info, "ThumbnailOffset"),
                  None)
            check(what + " GPS", tag(info, "GPSLatitude") is not None, kind == "keep")
            check(what + " Title", tag(info, "Title"), TITLE)
            path = os.path.join(out, kind, name)
            # A lossy JPEG XL holds the profile in its code stream, where exiftool does not look.
            if fmt == "jxl":
                check(what + " ICC profile bytes", jxl_profile(path) == icc, True)
                continue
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

    location_table(pixels, failures)

    for f in failures:
        print(f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
