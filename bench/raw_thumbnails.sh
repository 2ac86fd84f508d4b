#!/usr/bin/env bash
# The raw thumbnail job, timed: a folder of 12-megapixel camera raws (DNG, made by
# pixtrel_make_raw_photos) to 320-pixel JPEG thumbnails (--size=320x320 --fit), by pixtrel-batch,
# once on raws that hold a preview (the preview is drawn) and once on the same raws without one
# (each is developed by LibRaw), with each worker count of JOBS_LIST. Prints the median wall time,
# CPU time and peak memory of each (GNU time), and the ratio of development to preview.
#
# Environment:
#   BUILD_DIR      build directory (default: build); built unless SKIP_BUILD=1
#   RUNS           runs of each command (default 3); the median is reported
#   JOBS_LIST      worker counts (default: "1 N", N the processors)
#   COUNT          raws in the folder (default 12)
#   PREVIEW_WIDTH  the previews' width (default 1600; 4000 for full-size previews)
#   WORK_DIR       where the raws and thumbnails go (default: $BUILD_DIR/bench-raw)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
RUNS=${RUNS:-3}
JOBS_LIST=${JOBS_LIST:-"1 $(nproc)"}
COUNT=${COUNT:-12}
PREVIEW_WIDTH=${PREVIEW_WIDTH:-1600}
WORK_DIR=${WORK_DIR:-$BUILD_DIR/bench-raw}
PHOTOS=$WORK_DIR/raws-$COUNT-$PREVIEW_WIDTH
BATCH=$BUILD_DIR/pixtrel-batch
MAKE=$BUILD_DIR/bench/pixtrel_make_raw_photos

say() { printf '%s\n' "$*"; }
die() { printf 'raw_thumbnails.sh: %s\n' "$*" >&2; exit 1; }

[ -x /usr/bin/time ] || die "GNU time (Debian package 'time') is needed"
# shellcheck source=bench/job_photos.sh
. "$ROOT/bench/job_photos.sh"
build_bench pixtrel-batch pixtrel_make_raw_photos

stamp=$(sha1sum "$ROOT/bench/make_raw_photos.cpp" "$ROOT/tests/support/raw_files.cpp" | sha1sum)
if [ "$(cat "$PHOTOS/.made" 2>/dev/null)" != "$stamp" ]; then
  say "Making $COUNT raws in $PHOTOS (once)..."
  rm -rf "$PHOTOS"
  "$MAKE" --count="$COUNT" --preview-width="$PREVIEW_WIDTH" "$PHOTOS" >/dev/null
  printf '%s\n' "$stamp" >"$PHOTOS/.made"
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# run FOLDER JOBS: prints the median wall seconds, CPU seconds and peak MiB of RUNS runs.
run() {
  local walls=() cpus=() rsses=() i out
  for ((i = 0; i < RUNS; i++)); do
    out=$WORK_DIR/out
    rm -rf "$out"
    /usr/bin/time -f '%e %U %S %M' -o "$WORK_DIR/time" "$BATCH" --color=never --jobs="$2" \
      --size=320x320 --fit --format=jpg --out="$out" "$PHOTOS/$1"/*.dng >/dev/null
    [ "$(find "$out" -name '*.jpg' | wc -l)" -eq "$COUNT" ] || die "$1: not every thumbnail was written"
    read -r wall user sys rss <"$WORK_DIR/time"
    walls+=("$wall")
    cpus+=("$(echo "$user + $sys" | bc)")
    rsses+=("$((rss / 1024))")
  done
  printf '%s %s %s\n' "$(printf '%s\n' "${walls[@]}" | median)" \
    "$(printf '%s\n' "${cpus[@]}" | median)" "$(printf '%s\n' "${rsses[@]}" | median)"
}

say "$COUNT raws of 4000 x 3000 to 320-pixel JPEG thumbnails, $(nproc) processors, median of $RUNS"
printf '%-6s %-16s %9s %9s %9s\n' jobs path wall_s cpu_s peak_MiB
for jobs in $JOBS_LIST; do
  read -r pw pc pm < <(run with-preview "$jobs")
  read -r dw dc dm < <(run without-preview "$jobs")
  printf '%-6s %-16s %9s %9s %9s\n' "$jobs" "preview ${PREVIEW_WIDTH}px" "$pw" "$pc" "$pm"
  printf '%-6s %-16s %9s %9s %9s\n' "$jobs" developed "$dw" "$dc" "$dm"
  printf '%-6s %-16s %9s\n' "$jobs" "ratio" "$(echo "scale=1; $dw / $pw" | bc)x"
done
