#!/usr/bin/python3
"""Smooth resampling against an independent Lanczos-3: Pillow's Image.resize(..., LANCZOS).

Makes a few photos (noise on gradients, hard edges, a transparent one), resizes them with
pixtrel-batch and a resize list of Smooth entries to PNG, resizes the same pixels with Pillow, and
checks the PSNR of each output. Usage: smooth_vs_pillow.py PIXTREL_BATCH WORK_DIR
Exits 77 (skipped) when Pillow is missing.
"""
import math
import os
import random
import shutil
import subprocess
import sys

try:
    from PIL import Image, ImageDraw
except ImportError:
    print("Pillow is not installed (python3-pil)")
    sys.exit(77)

MIN_PSNR = 50.0


def psnr(a, b):
    assert a.size == b.size, (a.size, b.size)
    pa, pb = a.tobytes(), b.tobytes()
    err = sum((x - y) * (x - y) for x, y in zip(pa, pb)) / len(pa)
    return float("inf") if err == 0 else 10 * math.log10(255 * 255 / err)


def noisy_gradient(w, h, seed):
    rnd = random.Random(seed)
    img = Image.new("RGB", (w, h))
    img.putdata([((x * 255 // w + rnd.randrange(40)) % 256, (y * 255 // h + rnd.randrange(40)) % 256,
                  (x + y + rnd.randrange(60)) % 256) for y in range(h) for x in range(w)])
    return img


def hard_edges(w, h):
    img = Image.new("RGB", (w, h), (250, 250, 250))
    d = ImageDraw.Draw(img)
    for i in range(0, w, 23):
        d.line([(i, 0), (w - i, h)], fill=(10, 20, 30), width=2)
    d.rectangle([w // 4, h // 4, w // 2, h // 2], fill=(200, 30, 40))
    d.ellipse([w // 2, h // 3, w - 5, h - 5], fill=(20, 160, 60))
    return img


def transparent(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 255, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([10, 10, w - 10, h - 10], fill=(200, 40, 20, 255))
    d.rectangle([w // 3, 0, w // 2, h], fill=(20, 200, 40, 128))
    return img


def on_white(img):
    if img.mode != "RGBA":
        return img.convert("RGB")
    white = Image.new("RGBA", img.size, (255, 255, 255, 255))
    return Image.alpha_composite(white, img).convert("RGB")


def main():
    batch, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    photos = {
        "noise": noisy_gradient(640, 480, 1),
        "edges": hard_edges(517, 389),
        "alpha": transparent(300, 200),
    }
    sizes = [(200, 150), (97, 311), (1000, 750), (64, 48)]
    for name, img in photos.items():
        img.save(os.path.join(work, name + ".png"))
    with open(os.path.join(work, "ResizeList.ini"), "w") as f:
        for i, (w, h) in enumerate(sizes):
            f.write(f"[ResizeSection{i}]\nWidth={w}\nHeight={h}\nSameSizeAsTheOriginalPhoto=No\n"
                    "KeepAspectRatio=No\nSaveToOriginalPhotoDirectory=Yes\nSavePath=\n"
                    "SameFileFormatAsTheOriginalPhoto=Yes\nFileFormat=\nResampling=Smooth\n")
    photo_paths = [os.path.join(work, n + ".png") for n in photos]
    subprocess.run([batch, "--color=never", "-r", os.path.join(work, "ResizeList.ini")] + photo_paths,
                   check=True, stdout=subprocess.DEVNULL)
    failed = False
    for name, img in photos.items():
        for w, h in sizes:
            ours = Image.open(os.path.join(work, f"{name}-{w}X{h}_Smooth.png")).convert("RGB")
            theirs = on_white(img.resize((w, h), Image.LANCZOS))
            value = psnr(ours, theirs)
            ok = value >= MIN_PSNR
            failed |= not ok
            print(f"{name} {img.size[0]}x{img.size[1]} -> {w}x{h}: PSNR {value:.1f} dB"
                  f"{'' if ok else ' (below %.0f)' % MIN_PSNR}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
