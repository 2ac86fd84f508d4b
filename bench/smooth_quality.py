#!/usr/bin/python3
"""PSNR of Pixtrel's smooth resampling against Pillow's Image.resize(..., LANCZOS).

Usage: smooth_quality.py PIXTREL_BATCH WORK_DIR PHOTO...
For every photo: its decoded pixels (a same-size Nearest entry written as BMP), then Smooth
800 x 600 and 1920 x 1080 (stretched, PNG) twice: once in a run that also decodes every pixel
(no shrink on load) and once each size alone in its run (shrink on load). Each is compared with Pillow's Lanczos-3 of
the same decoded pixels. Prints one line per photo and size, then the lowest and mean PSNR.
Needs python3-pil (Debian).
"""
import math
import os
import shutil
import subprocess
import sys

from PIL import Image, ImageChops

SIZES = [(800, 600), (1920, 1080)]


def psnr(a, b):
    diff = ImageChops.difference(a.convert("RGB"), b.convert("RGB"))
    hist = diff.histogram()
    total = sum((i % 256) ** 2 * n for i, n in enumerate(hist))
    mse = total / (a.size[0] * a.size[1] * 3)
    return float("inf") if mse == 0 else 10 * math.log10(255 * 255 / mse)


def entry(i, w, h, extra, out):
    # The decoded pixels go to BMP, quicker to write than PNG and as exact.
    same, ext = ("Yes", ".bmp") if w < 0 else ("No", ".png")
    return (f"[ResizeSection{i}]\nWidth={w}\nHeight={h}\nSameSizeAsTheOriginalPhoto={same}\n"
            f"KeepAspectRatio=No\nSaveToOriginalPhotoDirectory=No\nSavePath={out}\n"
            f"SameFileFormatAsTheOriginalPhoto=No\nFileFormat={ext}\n{extra}")


def run(batch, work, name, entries, photos):
    out = os.path.join(work, name)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    lst = os.path.join(work, name + ".ini")
    with open(lst, "w") as f:
        f.write("".join(entry(i, w, h, extra, out) for i, (w, h, extra) in enumerate(entries)))
    subprocess.run([batch, "--color=never", "-r", lst] + photos, check=True,
                   stdout=subprocess.DEVNULL)
    return out


def main():
    batch, work, photos = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    smooth = "Resampling=Smooth\n"
    full = run(batch, work, "full", [(w, h, smooth) for w, h in SIZES] + [(-1, -1, "")], photos)
    # Alone in its run, each size decides how far its photos shrink on loading.
    reduced = {w: run(batch, work, f"reduced{w}", [(w, h, smooth)], photos) for w, h in SIZES}
    results = {"full": [], "reduced": []}
    for photo in photos:
        base = os.path.splitext(os.path.basename(photo))[0]
        pixels = Image.open(os.path.join(full, f"{base}__-1X-1.bmp")).convert("RGB")
        for w, h in SIZES:
            theirs = pixels.resize((w, h), Image.LANCZOS)
            line = f"{base:24} {w}x{h}"
            for kind, out in (("full", full), ("reduced", reduced[w])):
                value = psnr(Image.open(os.path.join(out, f"{base}__{w}X{h}_Smooth.png")), theirs)
                results[kind].append((value, w))
                line += f"  {kind}: {value:5.1f} dB"
            print(line)
    for kind, label in (("full", "without shrink on load"), ("reduced", "with shrink on load")):
        for w, h in SIZES:
            values = [v for v, vw in results[kind] if vw == w]
            print(f"PSNR {label}, {w}x{h}: lowest {min(values):.1f} dB, "
                  f"mean {sum(values) / len(values):.1f} dB")


if __name__ == "__main__":
    main()
