#!/usr/bin/python3
"""Smooth resampling against an independent Lanczos-3: Pillow's Image.resize(..., LANCZOS).

Makes a few photos (noise on gradients, hard edges, a transparent one), resizes them with
pixtrel-batch and a resize list of Smooth entries to PNG, resizes the same pixels with Pillow, and
checks the PSNR of each output. Then checks that shrinking on load (a JPEG decoded at a reduced
scale, a PNG box-reduced) stays close to the same entry drawn from every pixel. Usage: smooth_vs_pillow.py PIXTREL_BATCH WORK_DIR
Exits 77 (skipped) when Pillow is missing.
"""
import math
import os
import random
import shutil
import subprocess
import sys

try:
    from PIL import Image, ImageDraw, ImageFilter
except ImportError:
    print("Pillow is not installed (python3-pil)")
    sys.exit(77)

MIN_PSNR = 50.0
MIN_PSNR_REDUCED = 48.0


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


def scene(w, h):
    """Something like a photograph: soft shapes and gradients, a little sensor noise."""
    img = hard_edges(w, h).filter(ImageFilter.GaussianBlur(2))
    noise = noisy_gradient(w, h, 3).filter(ImageFilter.GaussianBlur(1))
    return Image.blend(img, noise, 0.25)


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


def write_list(path, entries):
    """entries: (width, height, extra keys) in the photo's own directory under `out`."""
    with open(path, "w") as f:
        for i, (w, h, extra) in enumerate(entries):
            same = "Yes" if w < 0 else "No"
            f.write(f"[ResizeSection{i}]\nWidth={w}\nHeight={h}\nSameSizeAsTheOriginalPhoto={same}\n"
                    "KeepAspectRatio=No\nSaveToOriginalPhotoDirectory=Yes\nSavePath=\n"
                    f"SameFileFormatAsTheOriginalPhoto=No\nFileFormat=.png\n{extra}")


def run(batch, work, name, entries, photos):
    """Runs the entries on copies of the photos in work/name; returns that directory."""
    where = os.path.join(work, name)
    os.makedirs(where)
    for photo in photos:
        shutil.copy(photo, where)
    write_list(os.path.join(where, "ResizeList.ini"), entries)
    subprocess.run([batch, "--color=never", "-r", os.path.join(where, "ResizeList.ini")] +
                   [os.path.join(where, os.path.basename(p)) for p in photos],
                   check=True, stdout=subprocess.DEVNULL)
    return where


def check(label, value, minimum):
    ok = value >= minimum
    print(f"{label}: PSNR {value:.1f} dB{'' if ok else ' (below %.0f)' % minimum}")
    return ok


def main():
    batch, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    photos = {
        "noise": noisy_gradient(640, 480, 1),
        "edges": hard_edges(517, 389),
        "alpha": transparent(300, 200),
    }
    for name, img in photos.items():
        img.save(os.path.join(work, name + ".png"))
    paths = [os.path.join(work, n + ".png") for n in photos]
    ok = True

    # Enlarged, shrunk and stretched, with every pixel decoded (a Nearest entry asks for them all).
    sizes = [(200, 150), (97, 311), (1000, 750), (64, 48)]
    smooth = "Resampling=Smooth\n"
    full = run(batch, work, "full", [(w, h, smooth) for w, h in sizes] + [(8, 8, "")], paths)
    for name, img in photos.items():
        for w, h in sizes:
            ours = Image.open(os.path.join(full, f"{name}-{w}X{h}_Smooth.png")).convert("RGB")
            theirs = on_white(img.resize((w, h), Image.LANCZOS))
            ok &= check(f"{name} {img.size[0]}x{img.size[1]} -> {w}x{h}", psnr(ours, theirs),
                        MIN_PSNR)

    # Shrink on load: a JPEG decoded at 1/8, 1/4 and 1/2 of its size, an opaque PNG box-reduced;
    # each against the same entry drawn from every pixel.
    photo = scene(1600, 1200)
    for ext in ("jpg", "png"):
        path = os.path.join(work, "big." + ext)
        photo.save(path, **({"quality": 90} if ext == "jpg" else {}))
        for w, h in [(100, 75), (200, 150), (400, 300)]:
            reduced = run(batch, work, f"{ext}-reduced{w}", [(w, h, smooth)], [path])
            whole = run(batch, work, f"{ext}-whole{w}", [(w, h, smooth), (-1, -1, "")], [path])
            a = Image.open(os.path.join(reduced, f"big-{w}X{h}_Smooth.png")).convert("RGB")
            b = Image.open(os.path.join(whole, f"big-{w}X{h}_Smooth.png")).convert("RGB")
            ok &= check(f"big.{ext} -> {w}x{h} reduced on loading", psnr(a, b), MIN_PSNR_REDUCED)
            # Our own decoded pixels, as the same-size entry wrote them, through Pillow.
            pixels = Image.open(os.path.join(whole, "big--1X-1.png")).convert("RGB")
            ok &= check(f"big.{ext} -> {w}x{h} against Pillow on the decoded pixels",
                        psnr(b, pixels.resize((w, h), Image.LANCZOS)), MIN_PSNR)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
