#!/usr/bin/env bash
# Draws the application icon and the About box logo with ImageMagick. The results are committed in
# shell/resources; run this again only to change them.
set -euo pipefail
out="$(dirname "$0")/../shell/resources"
mkdir -p "$out"

# Icon: a large photo with hills and a sun, and a small copy of it in front, on a blue tile.
convert -size 256x256 xc:none \
  -fill '#1f5fa8' -draw 'roundrectangle 8,8 247,247 40,40' \
  -fill '#2f7fd0' -draw 'roundrectangle 8,8 247,200 40,40' \
  -fill white -draw 'roundrectangle 36,44 196,164 10,10' \
  -fill '#cfe8ff' -draw 'rectangle 46,54 186,154' \
  -fill '#f6b73c' -draw 'circle 150,84 150,100' \
  -fill '#3a9d5d' -draw 'polygon 46,154 96,94 136,154' \
  -fill '#2c7a48' -draw 'polygon 106,154 146,114 186,154' \
  -fill white -draw 'roundrectangle 132,128 226,200 8,8' \
  -fill '#cfe8ff' -draw 'rectangle 139,135 219,193' \
  -fill '#f6b73c' -draw 'circle 200,152 200,160' \
  -fill '#3a9d5d' -draw 'polygon 139,193 168,158 191,193' \
  -fill '#2c7a48' -draw 'polygon 174,193 197,170 219,193' \
  -stroke white -strokewidth 8 -fill none -draw 'line 64,214 110,214' \
  -stroke none -fill white -draw 'polygon 108,202 124,214 108,226' \
  "PNG32:$out/pixtrel.png"

# Logo: the icon beside the name on a soft gradient, stored as JPEG like the rest of the artwork of
# the About box.
convert -size 351x142 gradient:'#eaf3fc'-'#bcd7f2' \
  \( "$out/pixtrel.png" -resize 104x104 \) -geometry +28+19 -composite \
  -font DejaVu-Sans-Bold -pointsize 40 -fill '#1f5fa8' -annotate +146+78 'Pixtrel' \
  -font DejaVu-Sans -pointsize 14 -fill '#2b4a6b' -annotate +148+104 'photos in batches' \
  -quality 90 "$out/logo.jpg"
