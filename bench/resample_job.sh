#!/usr/bin/env bash
# The smooth resampler from outside, before and after a change and against vipsthumbnail, in
# interleaved rounds with medians:
#   1. the standard job (bench/standard_job.sh's 16 photos: 800 x 600 letterboxed .jpg, 1920 x 1080
#      stretched .png, own size .jpg) with nearest pixels and with the two resizes Smooth;
#   2. one 12-megapixel JPEG to 1920 x 1080 Smooth (.jpg, quality 90), against
#      vipsthumbnail --size 1920x1080! on the same file;
#   3. the same from one 100-megapixel JPEG (made once from a job photo by vips resize).
# Prints each median and the ratios the goals are about (smooth / nearest, Pixtrel / vips).
#
# Usage: bench/resample_job.sh [BEFORE_BATCH]
#   BEFORE_BATCH: another pixtrel-batch (say, main's) timed in the same rounds.
# Needs libvips-tools (Debian). Environment: BUILD_DIR (default build), RUNS (default 5), JOBS
# (workers for the job, default 8), WORK_DIR (default $BUILD_DIR/bench-resample), PHOTOS (default
# $BUILD_DIR/bench-job/photos, made by pixtrel_make_job_photos when missing).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
RUNS=${RUNS:-5}
JOBS=${JOBS:-8}
WORK_DIR=${WORK_DIR:-$BUILD_DIR/bench-resample}
PHOTOS=${PHOTOS:-$BUILD_DIR/bench-job/photos}
AFTER=$BUILD_DIR/pixtrel-batch
BEFORE=${1:-}

die() { printf 'resample_job.sh: %s\n' "$*" >&2; exit 1; }
command -v vipsthumbnail >/dev/null || die "vipsthumbnail is missing (apt-get install libvips-tools)"
[ -x "$AFTER" ] || die "$AFTER is missing (build the pixtrel-batch target)"
if [ ! -f "$PHOTOS/.made" ]; then
  mkdir -p "$PHOTOS"
  "$BUILD_DIR/bench/pixtrel_make_job_photos" "$PHOTOS" >"$PHOTOS/photos.txt" || die "making the photos failed"
  date >"$PHOTOS/.made"
fi
mapfile -t photo_files < <(find "$PHOTOS" -maxdepth 1 -type f \( -name '*.jpg' -o -name '*.png' \) | sort)
mkdir -p "$WORK_DIR"
OUT=$WORK_DIR/out
TWELVE=$PHOTOS/job01_4000x3000.jpg
HUNDRED=$WORK_DIR/hundred_12240x8160.jpg
[ -f "$HUNDRED" ] || vips resize "$PHOTOS/job07_6000x4000.jpg" "$HUNDRED[Q=90]" 2.04

# shellcheck source=bench/standard_lists.sh
. "$ROOT/bench/standard_lists.sh"
write_standard_lists "$WORK_DIR" "$OUT"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A times
keys=()
time_one() {  # KEY COMMAND...
  local key=$1 t0 t1
  shift
  rm -rf "$OUT"
  mkdir -p "$OUT"
  t0=$(date +%s.%N)
  "$@" >"$WORK_DIR/run.log" 2>&1 || { cat "$WORK_DIR/run.log" >&2; die "$key failed"; }
  t1=$(date +%s.%N)
  [ -n "${times[$key]+x}" ] || keys+=("$key")
  times[$key]+=" $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
}

one_photo() {  # BATCH PHOTO
  "$1" --color=never -s 1920x1080 --smooth -f jpg -q 90 -o "$OUT" "$2"
}

printf 'Machine: %s cores, load average%s; %s rounds, %s workers for the job\n' "$(nproc)" \
  "$(cut -d' ' -f1-3 /proc/loadavg | sed 's/^/ /')" "$RUNS" "$JOBS"
for round in $(seq "$RUNS"); do
  printf ' round %s\n' "$round"
  for side in after before; do
    batch=$AFTER
    if [ "$side" = before ]; then
      [ -n "$BEFORE" ] || continue
      batch=$BEFORE
    fi
    time_one "job nearest ($side)" "$batch" --jobs "$JOBS" -r "$WORK_DIR/nearest.ini" "${photo_files[@]}"
    time_one "job smooth ($side)" "$batch" --jobs "$JOBS" -r "$WORK_DIR/smooth.ini" "${photo_files[@]}"
    time_one "12 MP smooth ($side)" one_photo "$batch" "$TWELVE"
    time_one "100 MP smooth ($side)" one_photo "$batch" "$HUNDRED"
  done
  time_one "12 MP vipsthumbnail" vipsthumbnail "$TWELVE" --size '1920x1080!' -o "$OUT/%s.jpg[Q=90]"
  time_one "100 MP vipsthumbnail" vipsthumbnail "$HUNDRED" --size '1920x1080!' -o "$OUT/%s.jpg[Q=90]"
done

declare -A med
printf '\nMedians (load average at end%s):\n' "$(cut -d' ' -f1-3 /proc/loadavg | sed 's/^/ /')"
for key in "${keys[@]}"; do
  med[$key]=$(tr ' ' '\n' <<<"${times[$key]}" | grep . | median)
  printf '  %-28s %7.3f s\n' "$key" "${med[$key]}"
done
ratio() { awk -v a="${med[$2]}" -v b="${med[$3]}" -v l="$1" 'BEGIN { printf "  %-40s %.2f\n", l, a / b }'; }
for side in after before; do
  [ "$side" = after ] || [ -n "$BEFORE" ] || continue
  ratio "job smooth / nearest ($side)" "job smooth ($side)" "job nearest ($side)"
  ratio "12 MP smooth / vipsthumbnail ($side)" "12 MP smooth ($side)" "12 MP vipsthumbnail"
  ratio "100 MP smooth / vipsthumbnail ($side)" "100 MP smooth ($side)" "100 MP vipsthumbnail"
done
