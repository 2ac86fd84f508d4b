#!/usr/bin/python3
"""The smooth filters against Pillow's resampling of 32-bit float planes.

Usage: filters_vs_pillow.py FILTER_QUALITY WORK_DIR PHOTO...
FILTER_QUALITY is bench/pixtrel_filter_quality: it writes each photo's decoded pixels and our
Lanczos-3, Catmull-Rom and box drawings at 800 x 600 and 1920 x 1080. Each colour plane of the
decoded pixels is resized by Pillow in mode F (no rounding between its passes) with LANCZOS,
BICUBIC (Keys' cubic with a = -0.5, which is Catmull-Rom) and BOX, rounded once, and compared.
Pillow's BOX takes whole source pixels whose centres fall under the output pixel; ours weighs
the part of each pixel it covers, so the two agree only where the scale is a whole number.
Needs python3-pil (Debian).
"""
import math
import os
import subprocess
import sys

from PIL import Image

FILTERS = {"Lanczos3": Image.LANCZOS, "CatmullRom": Image.BICUBIC, "Box": Image.BOX}
SIZES = [(800, 600), (1920, 1080)]


def psnr(ours, planes):
    err, n = 0.0, 0
    for c, plane in enumerate(planes):
        a = ours.getchannel(c).tobytes()
        b = plane.tobytes()
        err += sum((x - y) * (x - y) for x, y in zip(a, b))
        n += len(a)
    err /= n
    return 99.0 if err == 0 else 10 * math.log10(255 * 255 / err)


def main():
    tool, work, photos = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    subprocess.run([tool, "write", work] + photos, check=True)
    results = {}
    for photo in photos:
        base = os.path.splitext(os.path.basename(photo))[0]
        decoded = Image.open(os.path.join(work, base + ".ppm"))
        floats = [p.convert("F") for p in decoded.split()]
        for w, h in SIZES:
            line = f"{base:24} {w}x{h}"
            for name, pillow_filter in FILTERS.items():
                planes = [p.resize((w, h), pillow_filter).point(lambda v: v + 0.5).convert("L")
                          for p in floats]
                ours = Image.open(os.path.join(work, f"{base}-{name}-{w}x{h}.ppm"))
                value = psnr(ours, planes)
                results.setdefault(name, []).append(value)
                line += f"  {name} {value:5.1f} dB"
            print(line, flush=True)
    print("PSNR against Pillow on float planes:")
    for name, values in results.items():
        print(f"  {name:12} lowest {min(values):5.1f} dB  mean {sum(values) / len(values):5.1f} dB")


if __name__ == "__main__":
    main()
