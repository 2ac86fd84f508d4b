#!/usr/bin/env bash
# The standard job, timed: 16 photos of 3-24 megapixels (12 JPEG, 4 of them progressive, 4 PNG)
# times 3 resize entries (800 x 600 aspect ratio kept to .jpg; 1920 x 1080 stretched to .png; the
# photo's own size to .jpg), run by pixtrel-batch with 1 and 2 workers and by the hand-written C
# reference (pixtrel_reference_job) with 1 and 2 processes, in a few rounds of all four, each run on
# a fresh output directory. Prints the median wall time of each, its CPU time, peak memory and minor
# page faults (GNU time), the ratio of Pixtrel to the reference, and whether both wrote the same
# bytes (they should: same libraries, same settings, same sampling).
#
# Environment:
#   BUILD_DIR   build directory to use (default: build); configured and built unless SKIP_BUILD=1
#   RUNS        rounds (default 3); the median of each command's runs is reported
#   JOBS_LIST   worker counts to time (default "1 2")
#   WORK_DIR    where the photos, lists and outputs go (default: $BUILD_DIR/bench-job); the photos
#               are made once and kept in $WORK_DIR/photos
#   SCALE       sides of every photo times SCALE (default 1), for a small job under a profiler
#   PHOTO_SET   "synthetic" (default: made by pixtrel_make_job_photos) or "debian" (real photographs
#               from Debian's wallpaper packages, installed when missing; see debian_photos.sh)
#   NICENESS    run the timed commands under `nice -n NICENESS` (root may give a negative one), so
#               that on a shared, busy machine they get the cores ahead of everything else. With
#               the kernel's autogroup scheduling, niceness only counts inside one session, so the
#               session's autogroup gets it too for the time of the script (and is reset at exit).
#
# Example, on a machine others are compiling on: NICENESS=-20 BUILD_DIR=build bench/standard_job.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
RUNS=${RUNS:-3}
JOBS_LIST=${JOBS_LIST:-"1 2"}
SCALE=${SCALE:-1}
WORK_DIR=${WORK_DIR:-$BUILD_DIR/bench-job}
PHOTO_SET=${PHOTO_SET:-synthetic}
if [ "$PHOTO_SET" = debian ]; then PHOTOS=$WORK_DIR/photos-debian
elif [ "$SCALE" != 1 ]; then PHOTOS=$WORK_DIR/photos-x$SCALE; else PHOTOS=$WORK_DIR/photos; fi
OUT=$WORK_DIR/out

BATCH=$BUILD_DIR/pixtrel-batch
MAKE_PHOTOS=$BUILD_DIR/bench/pixtrel_make_job_photos
REFERENCE=$BUILD_DIR/bench/pixtrel_reference_job

say() { printf '%s\n' "$*"; }
die() { printf 'standard_job.sh: %s\n' "$*" >&2; exit 1; }

# ---- build -------------------------------------------------------------------------------------
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  # The benchmark programs are left out of a build unless asked for.
  cmake -S "$ROOT" -B "$BUILD_DIR" -DPIXTREL_BUILD_BENCH=ON >/dev/null
  cmake --build "$BUILD_DIR" --target pixtrel-batch pixtrel_make_job_photos pixtrel_reference_job \
    -j "$(nproc)" >/dev/null || die "the build failed (run cmake --build $BUILD_DIR to see why)"
fi
for program in "$BATCH" "$MAKE_PHOTOS" "$REFERENCE"; do
  [ -x "$program" ] || die "$program is missing"
done
if grep -q 'Release' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then :; else
  say "warning: $BUILD_DIR is not a Release build; the figures mean little"
fi

mkdir -p "$WORK_DIR"

# ---- photos, made once -------------------------------------------------------------------------
# The stamp holds the generator's checksum: a changed generator makes the photos again.
if [ "$PHOTO_SET" = debian ]; then
  stamp_want=$(sha1sum "$ROOT/bench/debian_photos.sh" | cut -d' ' -f1)
  if [ "$(cat "$PHOTOS/.made" 2>/dev/null)" != "$stamp_want" ]; then
    say "Making the photos in $PHOTOS from Debian's wallpapers (once)..."
    bash "$ROOT/bench/debian_photos.sh" "$BATCH" "$PHOTOS" || die "making the photos failed"
    printf '%s\n' "$stamp_want" >"$PHOTOS/.made"
  fi
fi
stamp_want=$(sha1sum "$ROOT/bench/make_job_photos.cpp" | cut -d' ' -f1)-$SCALE
if [ "$PHOTO_SET" != debian ] && [ "$(cat "$PHOTOS/.made" 2>/dev/null)" != "$stamp_want" ]; then
  say "Making the photos in $PHOTOS (once; takes a minute)..."
  rm -rf "$PHOTOS"
  "$MAKE_PHOTOS" --scale="$SCALE" "$PHOTOS" >"$WORK_DIR.photos.log" 2>&1 ||
    { cat "$WORK_DIR.photos.log" >&2; die "making the photos failed"; }
  mv "$WORK_DIR.photos.log" "$PHOTOS/photos.txt"
  printf '%s\n' "$stamp_want" >"$PHOTOS/.made"
fi
mapfile -t photo_files < <(find "$PHOTOS" -maxdepth 1 -type f \( -name '*.jpg' -o -name '*.png' \) | sort)
[ "${#photo_files[@]}" -eq 16 ] || die "expected 16 photos in $PHOTOS, found ${#photo_files[@]}"

# ---- the two list files --------------------------------------------------------------------------
PHOTO_LIST=$WORK_DIR/PhotoList.ini
RESIZE_LIST=$WORK_DIR/ResizeList.ini
{
  i=0
  for f in "${photo_files[@]}"; do
    printf '[PhotoSection%d]\nPhoto=%s\nPath=%s\n' "$i" "$(basename "$f")" "$f"
    i=$((i + 1))
  done
} >"$PHOTO_LIST"
resize_entry() {  # index width height same_size keep_aspect format
  printf '[ResizeSection%d]\nWidth=%s\nHeight=%s\nSameSizeAsTheOriginalPhoto=%s\nKeepAspectRatio=%s\n' \
    "$1" "$2" "$3" "$4" "$5"
  printf 'SaveToOriginalPhotoDirectory=No\nSavePath=%s\nSameFileFormatAsTheOriginalPhoto=No\nFileFormat=%s\n' \
    "$OUT" "$6"
}
{
  resize_entry 0 800 600 No Yes .jpg
  resize_entry 1 1920 1080 No No .png
  resize_entry 2 -1 -1 Yes No .jpg
} >"$RESIZE_LIST"
EXPECTED_FILES=$((${#photo_files[@]} * 3))

# ---- timing --------------------------------------------------------------------------------------
GNU_TIME=""
if [ -x /usr/bin/time ] && /usr/bin/time -f '%e' true >/dev/null 2>&1; then GNU_TIME=/usr/bin/time; fi
[ -n "$GNU_TIME" ] || say "note: GNU time (Debian package 'time') is missing: no peak memory or page faults"

jobs_flag=1
if ! "$BATCH" --help 2>/dev/null | grep -q -- '--jobs'; then
  jobs_flag=0
  say "note: this pixtrel-batch has no --jobs option; it runs with its default worker count"
fi

runner=()
if [ -n "${NICENESS:-}" ]; then
  runner=(nice -n "$NICENESS")
  if [ -w /proc/self/autogroup ]; then
    old_group_nice=$(sed -n 's/.* nice //p' /proc/self/autogroup)
    if echo "$NICENESS" 2>/dev/null >/proc/self/autogroup; then
      trap 'echo "$old_group_nice" >/proc/self/autogroup 2>/dev/null || true' EXIT
    else
      say "note: cannot give this session's autogroup niceness $NICENESS"
    fi
  fi
fi

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print v[int((NR + 1) / 2)] }'; }

# time_one KEY LABEL COMMAND...: runs the command once on a fresh output directory, prints one
# line and adds its wall time, CPU time (user + system), peak memory and minor page faults to the
# lists of KEY. On a busy machine the CPU time is the steadier figure.
declare -A walls cpus rsses faults
time_one() {
  local key=$1 label=$2
  shift 2
  rm -rf "$OUT"
  sync
  local status=0 wall rss minflt user sys
  if [ -n "$GNU_TIME" ]; then
    "${runner[@]}" "$GNU_TIME" -f '%e %M %R %U %S' -o "$WORK_DIR/time.txt" "$@" >"$WORK_DIR/run.log" 2>&1 ||
      status=$?
    read -r wall rss minflt user sys <"$WORK_DIR/time.txt" || true
  else
    local t0 t1
    t0=$(date +%s.%N)
    "${runner[@]}" "$@" >"$WORK_DIR/run.log" 2>&1 || status=$?
    t1=$(date +%s.%N)
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')
    rss=0 minflt=n/a user=n/a sys=n/a
  fi
  local written
  written=$(find "$OUT" -type f 2>/dev/null | wc -l)
  if [ "$status" -ne 0 ] || [ "$written" -ne "$EXPECTED_FILES" ]; then
    sed -n '1,20p' "$WORK_DIR/run.log" >&2
    die "$label: exit status $status, $written of $EXPECTED_FILES files written"
  fi
  printf '  %-26s %6.2f s wall, %6s s user, %5s s sys, peak %5d MiB, %8s minor faults\n' \
    "$label" "$wall" "$user" "$sys" $((rss / 1024)) "$minflt"
  walls[$key]+=" $wall"
  rsses[$key]+=" $((rss / 1024))"
  faults[$key]+=" $minflt"
  cpus[$key]+=" $(awk -v u="$user" -v s="$sys" 'BEGIN { if (u == "n/a") print "n/a"; else printf "%.2f", u + s }')"
}

median_of() { tr ' ' '\n' <<<"$1" | grep . | median; }

say "Standard job: ${#photo_files[@]} photos ($(awk '/MP in all/ { print $3 }' "$PHOTOS/photos.txt") MP) x 3 entries," \
  "$RUNS rounds, median wall time"
say "Machine: $(nproc) cores; load average at start:$(cut -d' ' -f1-3 /proc/loadavg | sed 's/^/ /')${NICENESS:+; timed commands at niceness $NICENESS}"

# Rounds of every command in turn rather than all runs of one command in a row, so that a change in
# the machine's load falls on all of them alike.
for round in $(seq "$RUNS"); do
  say " round $round"
  for n in $JOBS_LIST; do
    if [ "$jobs_flag" = 1 ]; then
      time_one "pixtrel$n" "pixtrel-batch --jobs $n" "$BATCH" --jobs "$n" "$PHOTO_LIST" "$RESIZE_LIST"
    else
      time_one "pixtrel$n" "pixtrel-batch (default)" "$BATCH" "$PHOTO_LIST" "$RESIZE_LIST"
    fi
  done
  rm -rf "$WORK_DIR/out-pixtrel"
  mv "$OUT" "$WORK_DIR/out-pixtrel"
  for n in $JOBS_LIST; do
    time_one "reference$n" "reference -j $n" "$REFERENCE" -j "$n" "$OUT" "${photo_files[@]}"
  done
  rm -rf "$WORK_DIR/out-reference"
  mv "$OUT" "$WORK_DIR/out-reference"
done

declare -A wall_of cpu_of rss_of faults_of
for key in "${!walls[@]}"; do
  wall_of[$key]=$(median_of "${walls[$key]}")
  cpu_of[$key]=$(median_of "${cpus[$key]}")
  rss_of[$key]=$(median_of "${rsses[$key]}")
  faults_of[$key]=$(median_of "${faults[$key]}")
done

# ---- the same bytes? ------------------------------------------------------------------------------
same=0 differ=()
while IFS= read -r -d '' f; do
  name=${f#"$WORK_DIR/out-reference/"}
  if cmp -s "$f" "$WORK_DIR/out-pixtrel/$name"; then same=$((same + 1)); else differ+=("$name"); fi
done < <(find "$WORK_DIR/out-reference" -type f -print0)

say ""
say "Summary ($(nproc) cores; load average at end:$(cut -d' ' -f1-3 /proc/loadavg | sed 's/^/ /'))"
# The reference's peak is that of its largest process; Pixtrel's is the whole program's.
printf '  %-26s %9s %9s %11s %13s\n' "(medians)" "wall (s)" "CPU (s)" "peak (MiB)" "minor faults"
for n in $JOBS_LIST; do
  printf '  %-26s %9s %9s %11s %13s\n' "pixtrel-batch, $n job(s)" "${wall_of[pixtrel$n]}" \
    "${cpu_of[pixtrel$n]}" "${rss_of[pixtrel$n]}" "${faults_of[pixtrel$n]}"
done
for n in $JOBS_LIST; do
  printf '  %-26s %9s %9s %11s %13s\n' "reference, $n process(es)" "${wall_of[reference$n]}" \
    "${cpu_of[reference$n]}" "${rss_of[reference$n]}" "${faults_of[reference$n]}"
done
for n in $JOBS_LIST; do
  awk -v p="${wall_of[pixtrel$n]}" -v r="${wall_of[reference$n]}" -v n="$n" \
    'BEGIN { printf "  %d worker(s): Pixtrel %.2f s vs reference %.2f s (ratio %.2f)\n", n, p, r, p / r }'
done
for n in $JOBS_LIST; do
  awk -v p="${cpu_of[pixtrel$n]}" -v r="${cpu_of[reference$n]}" -v n="$n" \
    'BEGIN { if (r > 0) printf "  %d worker(s), CPU time: Pixtrel %.2f s vs reference %.2f s (ratio %.2f)\n", n, p, r, p / r }'
done
say "  outputs: $same of $EXPECTED_FILES files byte-identical to the reference's"
for name in "${differ[@]}"; do say "    differs: $name"; done
[ "${#differ[@]}" -eq 0 ] || exit 3
