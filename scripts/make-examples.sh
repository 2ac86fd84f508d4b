#!/usr/bin/env bash
# Draws the small example photos in examples/photos (a PNG, a JPEG and a BMP) with ImageMagick.
# The results are committed, so neither the build nor the tests run this; run it again only to
# change the pictures.
set -euo pipefail

cd "$(dirname "$0")/../examples"
mkdir -p photos

# A lighthouse at dusk: sky gradient, sea, tower with a lamp. PNG without time stamps, so that
# running the script again gives the same bytes.
convert -size 96x64 gradient:'#1d2b64'-'#f8cdda' \
  -fill '#1b4f72' -draw 'rectangle 0,46 95,63' \
  -fill white -draw 'polygon 60,46 70,46 67,18 63,18' \
  -fill '#c0392b' -draw 'rectangle 63,26 67,30' -draw 'rectangle 64,36 66,40' \
  -fill '#f9e79f' -draw 'circle 65,15 65,12' \
  -strip -depth 8 -define png:exclude-chunks=date,time photos/lighthouse.png

# A meadow under a sun: wider than tall, so "keep aspect ratio" shows white bars.
convert -size 120x72 gradient:'#85c1e9'-'#d6eaf8' \
  -fill '#58d68d' -draw 'ellipse 60,90 90,40 180,360' \
  -fill '#f4d03f' -draw 'circle 96,18 96,8' \
  -fill '#e74c3c' -draw 'circle 30,58 30,55' -draw 'circle 44,62 44,59' \
  -strip -quality 85 photos/meadow.jpg

# Coloured tiles, taller than wide, as a classic 24-bit Windows bitmap.
convert -size 24x32 xc:white \
  -fill '#e74c3c' -draw 'rectangle 0,0 11,15' \
  -fill '#3498db' -draw 'rectangle 12,16 23,31' \
  -fill '#2ecc71' -draw 'rectangle 12,0 23,15' \
  -fill '#f1c40f' -draw 'rectangle 0,16 11,31' \
  -type TrueColor BMP3:photos/tiles.bmp

ls -l photos
