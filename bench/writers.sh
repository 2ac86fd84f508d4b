#!/usr/bin/env bash
# Times our JPEG XL, HEIC and TIFF encoders against each library's own command-line tool at the same
# settings, as whole processes on the same 12-megapixel photo (4000 x 3000, the first photo of the
# standard job), and prints the median of RUNS runs of each, the ratio and the file sizes. The runs
# of the two sides alternate, and which goes first alternates too, so that a machine busy with
# something else slows both alike.
#   JPEG XL lossy     quality 90 (distance 1) at our effort       cjxl -q 90 -e N
#   JPEG XL lossless  quality 100 at our lossless effort          cjxl -d 0 -e N
#   HEIC              quality 90 at our x265 preset               heif-enc -q 90 -p preset=P
#   TIFF              Deflate, horizontal predictor, our strips   tiffcp -c zip:2 -r ROWS
# Both sides read the same input file: a PNG (an uncompressed TIFF for tiffcp and for us alike).
# With --choose it first prints the tables the efforts and the preset were chosen from: the median
# time and size of cjxl at each effort and of heif-enc at each preset (the same libraries).
# Usage: bench/writers.sh BUILD_DIR [RUNS] [--choose]
set -euo pipefail
build=$1
runs=${2:-5}
choose=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in cjxl heif-enc tiffcp; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 77; }
done
codec="$build/bench/pixtrel_codec_file"
"$build/bench/pixtrel_make_job_photos" --scale=1 "$work" >/dev/null
photo=$(ls "$work"/job01_4000x3000.jpg)
"$codec" encode "$photo" "$work/photo.png"
"$codec" encode "$photo" "$work/deflate.tif"
tiffcp -c none "$work/deflate.tif" "$work/photo.tif"

# The constants the encoders use, from their headers.
header_value() { sed -n "s/.*$1 = \"\{0,1\}\([a-z0-9]*\)\"\{0,1\};.*/\1/p" "$2"; }
here=$(cd "$(dirname "$0")/.." && pwd)
lossy_effort=$(header_value kJxlLossyEffort "$here/imaging/codecs/jxl.h")
lossless_effort=$(header_value kJxlLosslessEffort "$here/imaging/codecs/jxl.h")
preset=$(header_value kHeicPreset "$here/imaging/codecs/heif.h")
strip_bytes=$((256 * 1024))
rows=$((strip_bytes / (4000 * 3)))

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

# One timed run of "$@", its output thrown away.
timed() {
  local start
  start=$(now_ms)
  "$@" >/dev/null 2>&1
  echo $(($(now_ms) - start))
}

# compare NAME OURS_OUT THEIRS_OUT -- OURS_COMMAND... -- THEIRS_COMMAND...
compare() {
  local name=$1 ours_out=$2 theirs_out=$3
  shift 4
  local ours_cmd=() theirs_cmd=()
  while [ "$1" != "--" ]; do ours_cmd+=("$1"); shift; done
  shift
  theirs_cmd=("$@")
  local ours=() theirs=()
  for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      ours+=("$(timed "${ours_cmd[@]}")")
      theirs+=("$(timed "${theirs_cmd[@]}")")
    else
      theirs+=("$(timed "${theirs_cmd[@]}")")
      ours+=("$(timed "${ours_cmd[@]}")")
    fi
  done
  local a b
  a=$(median "${ours[@]}")
  b=$(median "${theirs[@]}")
  awk -v n="$name" -v a="$a" -v b="$b" -v sa="$(stat -c %s "$ours_out")" \
    -v sb="$(stat -c %s "$theirs_out")" -v t="${theirs_cmd[0]}" \
    'BEGIN { printf "%-17s pixtrel %6d ms %9d bytes   %-9s %6d ms %9d bytes   ratio %.2f\n",
             n, a, sa, t, b, sb, a / b }'
}

# The median time and the size of "$@" writing $out, $runs times.
table_row() {
  local label=$1 out=$2
  shift 2
  local times=()
  for _ in $(seq "$runs"); do times+=("$(timed "$@")"); done
  printf '%-22s %6d ms %9d bytes\n' "$label" "$(median "${times[@]}")" "$(stat -c %s "$out")"
}

echo "$(nproc) processors; load average $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each"
if [ "$choose" = "--choose" ]; then
  echo "== JPEG XL lossy, quality 90 (cjxl -q 90)"
  for e in 3 4 5 6 7 8; do
    table_row "effort $e" "$work/t.jxl" cjxl -q 90 -e "$e" "$work/photo.png" "$work/t.jxl"
  done
  echo "== JPEG XL lossless (cjxl -d 0)"
  for e in 1 2 3 4; do
    table_row "effort $e" "$work/t.jxl" cjxl -d 0 -e "$e" "$work/photo.png" "$work/t.jxl"
  done
  echo "== HEIC, quality 90 (heif-enc -q 90)"
  for p in ultrafast superfast veryfast faster fast medium slow; do
    table_row "preset $p" "$work/t.heic" heif-enc -q 90 -p preset="$p" "$work/photo.png" \
      -o "$work/t.heic"
  done
fi

echo "== our encoders against the libraries' tools"
compare "JPEG XL lossy" "$work/ours.jxl" "$work/theirs.jxl" -- \
  "$codec" encode "$work/photo.png" "$work/ours.jxl" -- \
  cjxl -q 90 -e "$lossy_effort" "$work/photo.png" "$work/theirs.jxl"
compare "JPEG XL lossless" "$work/ours_lossless.jxl" "$work/theirs_lossless.jxl" -- \
  "$codec" encode "$work/photo.png" "$work/ours_lossless.jxl" 100 -- \
  cjxl -d 0 -e "$lossless_effort" "$work/photo.png" "$work/theirs_lossless.jxl"
compare "HEIC" "$work/ours.heic" "$work/theirs.heic" -- \
  "$codec" encode "$work/photo.png" "$work/ours.heic" -- \
  heif-enc -q 90 -p preset="$preset" "$work/photo.png" -o "$work/theirs.heic"
compare "TIFF" "$work/ours.tif" "$work/theirs.tif" -- \
  "$codec" encode "$work/photo.tif" "$work/ours.tif" -- \
  tiffcp -c zip:2 -r "$rows" "$work/photo.tif" "$work/theirs.tif"
