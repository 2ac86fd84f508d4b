#!/usr/bin/env bash
# Draws the application icon at every size the desktop asks for and the About box logo, from the
# drawing in shell/resources/pixtrel.svg, with rsvg-convert (librsvg2-bin) and ImageMagick. The
# results are committed in shell/resources; run this again only to change them.
set -euo pipefail
out="$(dirname "$0")/../shell/resources"

# The window's own icon and the largest of the installed ones.
rsvg-convert -w 256 -h 256 "$out/pixtrel.svg" -o "$out/pixtrel.png"
# The smaller sizes are drawn from the vector source rather than scaled down from 256 pixels, so
# their edges stay sharp.
for size in 16 22 24 32 48 64 128; do
  rsvg-convert -w "$size" -h "$size" "$out/pixtrel.svg" -o "$out/icons/pixtrel-$size.png"
done

# Logo: the icon beside the name on a soft gradient, stored as JPEG like the rest of the artwork of
# the About box.
convert -size 351x142 gradient:'#eaf3fc'-'#bcd7f2' \
  \( "$out/pixtrel.png" -resize 104x104 \) -geometry +28+19 -composite \
  -font DejaVu-Sans-Bold -pointsize 40 -fill '#1f5fa8' -annotate +146+78 'Pixtrel' \
  -font DejaVu-Sans -pointsize 14 -fill '#2b4a6b' -annotate +148+104 'photos in batches' \
  -quality 90 "$out/logo.jpg"
