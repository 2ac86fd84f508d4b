#!/usr/bin/python3
"""How close our GIF comes to its photo, against Pillow's quantizers at the same 256 colours and
Floyd-Steinberg dithering: libimagequant (when Pillow has it) and median cut.

For each photo of the standard job, shrunk to 1024 pixels wide, it prints the root mean square error
of every sample against the photo, and the same after both are blurred a little (a Gaussian of
radius 1.5), which is closer to what the eye sees of a dithered picture.
Usage: bench/gif_palette.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

try:
    from PIL import Image, ImageChops, ImageFilter, ImageStat, features
except ImportError:
    print("Pillow is not installed (python3-pil)")
    sys.exit(77)

BUILD = sys.argv[1]


def rms(a, b):
    diff = ImageChops.difference(a, b)
    return sum(v * v for v in ImageStat.Stat(diff).rms) ** 0.5 / 3 ** 0.5


def errors(photo, made):
    made = made.convert("RGB")
    blur = ImageFilter.GaussianBlur(1.5)
    return rms(photo, made), rms(photo.filter(blur), made.filter(blur))


def main():
    work = tempfile.mkdtemp()
    try:
        subprocess.run([os.path.join(BUILD, "bench", "pixtrel_make_job_photos"), "--scale=1", work],
                       check=True, capture_output=True)
        photos = sorted(p for p in os.listdir(work) if p.endswith(".jpg"))[:3]
        methods = [("median cut", Image.Quantize.MEDIANCUT)]
        if features.check("libimagequant"):
            methods.insert(0, ("libimagequant", Image.Quantize.LIBIMAGEQUANT))
        print("%-28s %-14s %8s %8s" % ("photo", "quantizer", "RMS", "blurred"))
        for name in photos:
            with Image.open(os.path.join(work, name)) as im:
                photo = im.convert("RGB")
            photo = photo.resize((1024, photo.height * 1024 // photo.width), Image.LANCZOS)
            png = os.path.join(work, "small.png")
            photo.save(png)
            out = os.path.join(work, "out")
            shutil.rmtree(out, ignore_errors=True)
            subprocess.run([os.path.join(BUILD, "pixtrel-batch"), "--color=never", "-p", "100",
                            "-f", "gif", "-o", out, png], check=True, capture_output=True)
            with Image.open(os.path.join(out, "small__100Percent.gif")) as gif:
                rows = [("pixtrel", errors(photo, gif))]
            for label, method in methods:
                # Pillow 9.4 hands libimagequant an RGB picture's samples wrongly; RGBA it takes.
                source = photo.convert("RGBA") if method == Image.Quantize.LIBIMAGEQUANT else photo
                made = source.quantize(256, method=method, dither=Image.Dither.FLOYDSTEINBERG)
                rows.append((label, errors(photo, made)))
            for label, (plain, blurred) in rows:
                print("%-28s %-14s %8.2f %8.2f" % (name, label, plain, blurred))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
