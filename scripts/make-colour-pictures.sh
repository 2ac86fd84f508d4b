#!/usr/bin/env bash
# Draws the two pictures of docs/ that show a photo in Adobe RGB written as PNG with the default
# metadata (none): docs/colour-adobe-rgb-as-is.png, its code values taken for sRGB's as they were
# before photos were converted, and docs/colour-adobe-rgb-converted.png, as a run writes it now.
# The scene is drawn in sRGB with Pillow, turned into Adobe RGB code values by lcms2's tificc and
# saved as a JPEG carrying the Adobe RGB profile; pixtrel-batch (from BUILD, default ./build) then
# writes it with and without that profile. The results are committed; run this again only to change
# them. Needs python3-pil, liblcms2-utils and colord-data (scripts/install-deps.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
batch=${BUILD:-$root/build}/pixtrel-batch
adobe=/usr/share/color/icc/colord/AdobeRGB1998.icc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import sys
from PIL import Image, ImageDraw

work = sys.argv[1]
w, h = 240, 150
scene = Image.new("RGB", (w, h))
d = ImageDraw.Draw(scene)
for y in range(90):  # sky: deep blue to warm haze
    t = y / 89
    d.line([(0, y), (w, y)], fill=(int(20 + 235 * t), int(90 + 110 * t), int(200 + 20 * t)))
d.ellipse([180, 14, 214, 48], fill=(255, 200, 0))
d.rectangle([0, 90, w, h], fill=(20, 150, 40))
d.ellipse([-40, 70, 150, 130], fill=(60, 200, 30))
for x, colour in ((24, (230, 0, 40)), (52, (250, 120, 0)), (80, (200, 0, 200)),
                  (108, (255, 230, 0)), (136, (0, 170, 230)), (164, (240, 40, 120))):
    d.line([(x, 112), (x, 138)], fill=(0, 100, 20), width=3)
    d.ellipse([x - 11, 98, x + 11, 120], fill=colour)
    d.ellipse([x - 4, 105, x + 4, 113], fill=(255, 240, 120))
scene.save(work + "/scene.tif")
PY

tificc -t1 -b -o"$adobe" "$work/scene.tif" "$work/adobe.tif" >/dev/null 2>&1
/usr/bin/python3 - "$work" "$adobe" <<'PY'
import sys
from PIL import Image

work, adobe = sys.argv[1], sys.argv[2]
values = Image.open(work + "/adobe.tif").convert("RGB")
values.save(work + "/photo.jpg", quality=95, icc_profile=open(adobe, "rb").read())
values.save(work + "/as-is.jpg", quality=95)  # the same code values, no profile
PY

"$batch" --percent=100 --format=png --out="$work/out" "$work/as-is.jpg" "$work/photo.jpg" >/dev/null
cp "$work/out/as-is__100Percent.png" "$root/docs/colour-adobe-rgb-as-is.png"
cp "$work/out/photo__100Percent.png" "$root/docs/colour-adobe-rgb-converted.png"
