#!/usr/bin/python3
"""The smooth standard job done with Pillow, as a peer to time against (bench/smooth_job.sh).

Usage: pillow_job.py WORKERS OUT_DIR PHOTO...
Each photo is decoded once and gives: 800 x 600 fitted with Lanczos-3 on a white 800 x 600
canvas as JPEG (quality 90), 1920 x 1080 stretched with Lanczos-3 as PNG, and the photo's own size
as JPEG (quality 90); the resizes reduce by whole factors first (reducing_gap), as Pillow's own
thumbnails do. Photos are spread over WORKERS processes.
"""
import multiprocessing
import os
import sys

from PIL import Image

GAP = 2.0


def one(args):
    path, out = args
    base = os.path.splitext(os.path.basename(path))[0]
    im = Image.open(path).convert("RGB")
    w, h = im.size
    scale = min(800 / w, 600 / h)
    box = (max(1, round(w * scale)), max(1, round(h * scale)))
    canvas = Image.new("RGB", (800, 600), (255, 255, 255))
    canvas.paste(im.resize(box, Image.LANCZOS, reducing_gap=GAP),
                 ((800 - box[0]) // 2, (600 - box[1]) // 2))
    canvas.save(os.path.join(out, base + "_a.jpg"), quality=90)
    im.resize((1920, 1080), Image.LANCZOS, reducing_gap=GAP).save(
        os.path.join(out, base + "_b.png"), compress_level=7)
    im.save(os.path.join(out, base + "_c.jpg"), quality=90)


def main():
    workers, out, photos = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    with multiprocessing.Pool(workers) as pool:
        pool.map(one, [(p, out) for p in photos], chunksize=1)


if __name__ == "__main__":
    main()
