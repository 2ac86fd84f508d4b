#!/usr/bin/env bash
# Many photos that share one file name (u1/original.png ... uN/original.png) resized into one
# folder, so that every output after the first takes a "(n)" name: the cost of finding the next
# free number as the folder fills. Runs pixtrel-batch for each N of COUNTS on a fresh output
# folder, then its dry run, and prints wall time, CPU time and peak memory (GNU time) of each, one
# line per N: the curve shows whether a save's cost grows with the names already taken.
#
# Environment:
#   BUILD_DIR   build directory whose pixtrel-batch is timed (default: build); built unless
#               SKIP_BUILD=1. To time another checkout's program, point BATCH at it instead.
#   BATCH       the pixtrel-batch to time (default: $BUILD_DIR/pixtrel-batch)
#   COUNTS      photo counts (default "1000 2000 4000 8000")
#   JOBS        --jobs for every run (default: the program's own choice)
#   WORK_DIR    where the photos, lists and outputs go (default: $BUILD_DIR/bench-same-name)
#
# Example, before and after a change: BATCH=/path/to/old/pixtrel-batch bench/same_name_job.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
COUNTS=${COUNTS:-"1000 2000 4000 8000"}
WORK_DIR=${WORK_DIR:-$BUILD_DIR/bench-same-name}
BATCH=${BATCH:-}

say() { printf '%s\n' "$*"; }
die() { printf 'same_name_job.sh: %s\n' "$*" >&2; exit 1; }

if [ -z "$BATCH" ]; then
  BATCH=$BUILD_DIR/pixtrel-batch
  if [ "${SKIP_BUILD:-0}" != 1 ]; then
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
      cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$BUILD_DIR" --target pixtrel-batch -j "$(nproc)" >/dev/null ||
      die "the build failed (run cmake --build $BUILD_DIR to see why)"
  fi
fi
[ -x "$BATCH" ] || die "$BATCH is missing"

GNU_TIME=""
if [ -x /usr/bin/time ] && /usr/bin/time -f '%e' true >/dev/null 2>&1; then GNU_TIME=/usr/bin/time; fi
[ -n "$GNU_TIME" ] || say "note: GNU time (Debian package 'time') is missing: no CPU time or peak memory"

jobs_args=()
[ -n "${JOBS:-}" ] && jobs_args=(--jobs "$JOBS")

mkdir -p "$WORK_DIR"
PHOTOS=$WORK_DIR/photos
OUT=$WORK_DIR/out

# A 2 x 2 PNG; every photo is a hard link to it, so that making thousands of them costs nothing.
max=0
for n in $COUNTS; do [ "$n" -gt "$max" ] && max=$n; done
if [ "$(cat "$PHOTOS/.made" 2>/dev/null)" != "$max" ]; then
  say "Making $max photos in $PHOTOS (once)..."
  rm -rf "$PHOTOS"
  mkdir -p "$PHOTOS"
  base64 -d >"$PHOTOS/original.png" <<'EOF'
iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEUlEQVR4nGP4zwAEIOI/EAAAHu8F+0huP94AAAAASUVORK5CYII=
EOF
  for i in $(seq "$max"); do
    mkdir "$PHOTOS/u$i"
    ln "$PHOTOS/original.png" "$PHOTOS/u$i/original.png"
  done
  printf '%s\n' "$max" >"$PHOTOS/.made"
fi

RESIZE_LIST=$WORK_DIR/ResizeList.ini
printf '[ResizeSection0]\nWidth=4\nHeight=4\nSameSizeAsTheOriginalPhoto=No\nKeepAspectRatio=No\n' \
  >"$RESIZE_LIST"
printf 'SaveToOriginalPhotoDirectory=No\nSavePath=%s\nSameFileFormatAsTheOriginalPhoto=Yes\nFileFormat=.png\n' \
  "$OUT" >>"$RESIZE_LIST"

# run_one COUNT [--dry-run]: prints wall, CPU (user + system) and peak memory of one run.
run_one() {
  local count=$1
  shift
  local list=$WORK_DIR/PhotoList-$count.ini
  if [ ! -f "$list" ]; then
    for i in $(seq "$count"); do
      printf '[PhotoSection%d]\nPhoto=original.png\nPath=%s/u%d/original.png\n' $((i - 1)) "$PHOTOS" "$i"
    done >"$list"
  fi
  rm -rf "$OUT"
  local status=0 wall=n/a rss=0 user=n/a sys=n/a
  if [ -n "$GNU_TIME" ]; then
    "$GNU_TIME" -f '%e %M %U %S' -o "$WORK_DIR/time.txt" \
      "$BATCH" "${jobs_args[@]}" "$@" "$list" "$RESIZE_LIST" >"$WORK_DIR/run.log" 2>&1 || status=$?
    read -r wall rss user sys <"$WORK_DIR/time.txt" || true
  else
    local t0 t1
    t0=$(date +%s.%N)
    "$BATCH" "${jobs_args[@]}" "$@" "$list" "$RESIZE_LIST" >"$WORK_DIR/run.log" 2>&1 || status=$?
    t1=$(date +%s.%N)
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')
  fi
  local lines written
  lines=$(grep -c "$OUT/original__4X4" "$WORK_DIR/run.log" || true)
  written=$( (find "$OUT" -type f 2>/dev/null || true) | wc -l)
  if [ "$status" -ne 0 ] || [ "$lines" -ne "$count" ]; then
    sed -n '1,20p' "$WORK_DIR/run.log" >&2
    die "$count photos $*: exit status $status, $lines of $count outputs logged"
  fi
  local cpu
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { if (u == "n/a") print "n/a"; else printf "%.2f", u + s }')
  printf '  %6d %-10s %8s s wall %8s s CPU  peak %4d MiB  %6d files\n' "$count" "${1:-run}" \
    "$wall" "$cpu" $((rss / 1024)) "$written"
}

say "Same-name job: N photos named original.png into one folder, one 4 x 4 PNG entry"
say "Program: $BATCH${JOBS:+ (--jobs $JOBS)}"
say "Machine: $(nproc) cores; $(df -T "$WORK_DIR" | awk 'NR == 2 { print $2 }') under $WORK_DIR;" \
  "load average at start:$(cut -d' ' -f1-3 /proc/loadavg | sed 's/^/ /')"
for count in $COUNTS; do
  run_one "$count"
  run_one "$count" --dry-run
done
rm -rf "$OUT"
