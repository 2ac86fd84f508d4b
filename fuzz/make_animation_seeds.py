#!/usr/bin/python3
"""Writes the animated GIF seed of the gif fuzz target: frames smaller than the screen and
placed on it, each disposal kind, a transparent colour and a loop count, so that the fuzzer starts
from every path of the frame composition. Written by Pillow, an independent writer.
Usage: fuzz/make_animation_seeds.py (from the source tree's root)
"""
from PIL import Image

frames = []
for i, colour in enumerate([(200, 30, 30), (30, 200, 30), (30, 30, 200), (200, 200, 30)]):
    frame = Image.new("RGBA", (12, 8), (0, 0, 0, 0))
    frame.paste(colour + (255,), (i * 2, i, i * 2 + 6, i + 4))
    frames.append(frame)
frames[0].save("tests/data/fuzz/gif/seed-animation-disposal.gif", save_all=True,
               append_images=frames[1:], duration=[40, 80, 120, 160], loop=0,
               disposal=[1, 2, 3, 1], transparency=0, optimize=False)
