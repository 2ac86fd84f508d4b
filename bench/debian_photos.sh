#!/usr/bin/env bash
# Makes the standard job's photo set from real photographs shipped in Debian's wallpaper packages:
# 12 JPEGs of 4-24 megapixels (4 of them re-coded as progressive by jpegtran, losslessly) and 4 PNGs
# made from 4 of them by pixtrel-batch at their own size (named <photo>-png.png). Installs the packages when missing.
# Usage: bench/debian_photos.sh PIXTREL_BATCH OUTPUT_DIR
set -euo pipefail
batch=$1
out=$2

bash "$(dirname "$0")/../scripts/install-deps.sh" mate-backgrounds lomiri-wallpapers-20.04 libjpeg-turbo-progs

m=/usr/share/backgrounds/mate
jpegs=(
  "$m/nature/Aqua.jpg" "$m/nature/Garden.jpg" "$m/nature/LadyBird.jpg" "$m/nature/TwoWings.jpg"
  "$m/nature/YellowFlower.jpg" "$m/nature/Wood.jpg" "$m/abstract/Elephants_3840x2160.jpg"
  /usr/share/backgrounds/Fossa_by_Jasper_Roks.jpg /usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg
  "$m/abstract/Elephants_5640x3172.jpg" /usr/share/backgrounds/Painting-Colors_by__herobrine7gamer.jpg
  /usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg
)
progressive=(Garden.jpg Elephants_3840x2160.jpg Infinite-Sea_by_Aury88.jpg Kleiber_by_Lukas_Baubkus.jpg)
as_png=(Wood.jpg Fossa_by_Jasper_Roks.jpg Elephants_5640x3172.jpg Painting-Colors_by__herobrine7gamer.jpg)

rm -rf "$out"
mkdir -p "$out/png-sources"
for f in "${jpegs[@]}"; do
  [ -f "$f" ] || { echo "debian_photos.sh: $f is missing" >&2; exit 1; }
  name=$(basename "$f")
  if printf '%s\n' "${progressive[@]}" | grep -qx "$name"; then
    jpegtran -progressive -copy none -outfile "$out/$name" "$f"
  else
    cp "$f" "$out/$name"
  fi
  if printf '%s\n' "${as_png[@]}" | grep -qx "$name"; then cp "$f" "$out/png-sources/$name"; fi
done
# Same size, PNG, next to the source: then move the PNGs in.
printf '[ResizeSection0]\nWidth=-1\nHeight=-1\nSameSizeAsTheOriginalPhoto=Yes\nKeepAspectRatio=No\nSaveToOriginalPhotoDirectory=Yes\nSavePath=\nSameFileFormatAsTheOriginalPhoto=No\nFileFormat=.png\n' \
  >"$out/png-sources/same-size-png.ini"
"$batch" --resize-list "$out/png-sources/same-size-png.ini" "$out"/png-sources/*.jpg >/dev/null
for p in "$out"/png-sources/*--1X-1.png; do
  b=$(basename "$p" --1X-1.png)
  mv "$p" "$out/$b-png.png"
done
rm -rf "$out/png-sources"

# The line standard_job.sh reads for its summary.
mp=$(for f in "$out"/*.jpg "$out"/*.png; do
  case $f in
    *.jpg) djpeg -dct float "$f" | head -c 20 | sed -n 2p ;;
    *.png) python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$f" ;;
  esac
done | awk '{ s += $1 * $2 } END { printf "%.1f", s / 1e6 }')
echo "Photos from Debian's wallpaper packages: $mp MP in all" >"$out/photos.txt"
