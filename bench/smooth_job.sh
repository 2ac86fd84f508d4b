#!/usr/bin/env bash
# Smooth resampling, timed against the nearest-pixel run and against peers, on the 16 photos of the
# standard job (bench/standard_job.sh makes them; so does this script when they are missing):
#   1. the standard job (800 x 600 letterboxed .jpg, 1920 x 1080 stretched .png, own size .jpg)
#      with nearest pixels, and the same with the first two entries Smooth;
#   2. the smooth standard job done by vips (vipsthumbnail for the two resizes, vips copy for the
#      own size) and by Pillow (bench/pillow_job.py: one decode, reduce then Lanczos-3);
#   3. a thumbnail job, Fit 320 x 320 Smooth JPEG quality 85, against vipsthumbnail --size 320.
# Every command runs with the same number of workers (pixtrel-batch --jobs N; N photos at once
# for the peers, each on one thread), in rounds of all of them; the medians and the ratios the
# goals are about are printed at the end. Then bench/smooth_quality.py gives the PSNR against
# Pillow's Lanczos-3, with and without shrink on load (QUALITY=0 leaves it out).
#
# Needs the Debian packages libvips-tools and python3-pil:
#   apt-get install libvips-tools python3-pil
#
# Environment: BUILD_DIR (default build; built unless SKIP_BUILD=1), RUNS (default 3), JOBS
# (workers, default 2), WORK_DIR (default $BUILD_DIR/bench-smooth), PHOTOS (default
# $BUILD_DIR/bench-job/photos), QUALITY (default 1).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
RUNS=${RUNS:-3}
JOBS=${JOBS:-2}
WORK_DIR=${WORK_DIR:-$BUILD_DIR/bench-smooth}
PHOTOS=${PHOTOS:-$BUILD_DIR/bench-job/photos}
QUALITY=${QUALITY:-1}
BATCH=$BUILD_DIR/pixtrel-batch
PYTHON=/usr/bin/python3  # Debian's, where python3-pil is

say() { printf '%s\n' "$*"; }
die() { printf 'smooth_job.sh: %s\n' "$*" >&2; exit 1; }

command -v vipsthumbnail >/dev/null || die "vipsthumbnail is missing (apt-get install libvips-tools)"
"$PYTHON" -c 'import PIL' 2>/dev/null || die "Pillow is missing (apt-get install python3-pil)"

# shellcheck source=bench/job_photos.sh
. "$ROOT/bench/job_photos.sh"
build_bench pixtrel-batch pixtrel_make_job_photos
find_job_photos "$PHOTOS"
photo_files=("${job_photos[@]}")
mkdir -p "$WORK_DIR"
OUT=$WORK_DIR/out

# shellcheck source=bench/standard_lists.sh
. "$ROOT/bench/standard_lists.sh"
write_standard_lists "$WORK_DIR" "$OUT"

# The vips peer for one photo: the two resizes and the own size, as the smooth job makes them.
vips_standard() {
  local f=$1 base
  base=$(basename "${f%.*}")
  vipsthumbnail "$f" --size 800x600 -o "$OUT/${base}_a.jpg[Q=90]"
  vipsthumbnail "$f" --size '1920x1080!' -o "$OUT/${base}_b.png[compression=7]"
  vips copy "$f" "$OUT/${base}_c.jpg[Q=90]"
}
export -f vips_standard
export OUT

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A times
time_one() {  # KEY COMMAND...
  local key=$1 t0 t1
  shift
  rm -rf "$OUT"
  mkdir -p "$OUT"
  sync
  t0=$(date +%s.%N)
  "$@" >"$WORK_DIR/run.log" 2>&1 || { cat "$WORK_DIR/run.log" >&2; die "$key failed"; }
  t1=$(date +%s.%N)
  local wall
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')
  printf '  %-22s %6.2f s  (%d files)\n' "$key" "$wall" "$(find "$OUT" -type f | wc -l)"
  times[$key]+=" $wall"
}

say "Smooth job: ${#photo_files[@]} photos, $JOBS worker(s), $RUNS rounds; machine: $(nproc) cores," \
  "load average$(cut -d' ' -f1-3 /proc/loadavg | sed 's/^/ /')"
export VIPS_CONCURRENCY=1
for round in $(seq "$RUNS"); do
  say " round $round"
  time_one nearest "$BATCH" --jobs "$JOBS" -r "$WORK_DIR/nearest.ini" "${photo_files[@]}"
  time_one smooth "$BATCH" --jobs "$JOBS" -r "$WORK_DIR/smooth.ini" "${photo_files[@]}"
  time_one vips bash -c 'printf "%s\0" "$@" | xargs -0 -P "$0" -n 1 bash -c "vips_standard \"\$0\""' \
    "$JOBS" "${photo_files[@]}"
  time_one pillow "$PYTHON" "$ROOT/bench/pillow_job.py" "$JOBS" "$OUT" "${photo_files[@]}"
  time_one thumbnails "$BATCH" --jobs "$JOBS" -s 320x320 --fit --smooth -f jpg -q 85 -o "$OUT" \
    "${photo_files[@]}"
  time_one vipsthumbnail bash -c \
    'printf "%s\0" "$@" | xargs -0 -P "$0" -n 4 vipsthumbnail --size 320 -o "$OUT/%s.jpg[Q=85]"' \
    "$JOBS" "${photo_files[@]}"
done

declare -A med
for key in "${!times[@]}"; do med[$key]=$(tr ' ' '\n' <<<"${times[$key]}" | grep . | median); done
say ""
say "Medians (load average at end$(cut -d' ' -f1-3 /proc/loadavg | sed 's/^/ /')):"
for key in nearest smooth vips pillow thumbnails vipsthumbnail; do printf '  %-22s %6.2f s\n' "$key" "${med[$key]}"; done
awk -v s="${med[smooth]}" -v n="${med[nearest]}" -v v="${med[vips]}" -v p="${med[pillow]}" \
  -v t="${med[thumbnails]}" -v vt="${med[vipsthumbnail]}" 'BEGIN {
    peer = v < p ? v : p
    printf "  smooth / nearest standard job:    %.2f (goal <= 1.3)\n", s / n
    printf "  smooth / fastest peer (%s): %.2f (goal <= 0.8)\n", v < p ? "vips  " : "Pillow", s / peer
    printf "  thumbnails / vipsthumbnail:       %.2f (goal <= 1.0)\n", t / vt
  }'

if [ "$QUALITY" = 1 ]; then
  say ""
  say "PSNR against Pillow's Lanczos-3 of the same decoded pixels:"
  "$PYTHON" "$ROOT/bench/smooth_quality.py" "$BATCH" "$WORK_DIR/quality" "${photo_files[@]}" | grep '^PSNR'
fi
