#!/usr/bin/env bash
# Peak memory of runs under --memory, measured with GNU time (/usr/bin/time -v):
#   1. three 16384 x 16384 PNGs (1 GiB of pixels each, from files of about a megabyte) resized to
#      800 x 600, nearest and smooth, with --jobs 2 --memory=256M: a picture larger than the budget
#      runs alone, so the peak should be one picture's, a little over 1 GiB;
#   2. the standard job (the 16 photos of bench/standard_job.sh, 800 x 600 letterboxed .jpg,
#      1920 x 1080 .png, own size .jpg) under each cap of CAPS with each worker count of JOBS_LIST.
# Each line gives the peak resident size, how far it is above the cap, the highest peak of the runs
# (two workers may race for memory), the wall time and the minor page faults; each figure but the
# highest is the median of RUNS runs. To compare two builds, run the script once
# with BATCH set to each one's pixtrel-batch (the photos are made once and kept).
#
# Environment:
#   BUILD_DIR  build directory (default: build); pixtrel-batch and the photo maker are built there
#              unless SKIP_BUILD=1
#   BATCH      the pixtrel-batch to measure (default: $BUILD_DIR/pixtrel-batch)
#   WORK_DIR   photos and outputs (default: $BUILD_DIR/bench-memory)
#   PHOTOS     the standard job's photos (default: $BUILD_DIR/bench-job/photos; made when missing)
#   CAPS       budgets for the standard job (default: "256M 512M")
#   JOBS_LIST  worker counts for the standard job (default: "2 4 <cores>")
#   RUNS       runs of each command (default: 1)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
BATCH=${BATCH:-$BUILD_DIR/pixtrel-batch}
WORK_DIR=${WORK_DIR:-$BUILD_DIR/bench-memory}
PHOTOS=${PHOTOS:-$BUILD_DIR/bench-job/photos}
CAPS=${CAPS:-"256M 512M"}
JOBS_LIST=${JOBS_LIST:-"2 4 $(nproc)"}
RUNS=${RUNS:-1}
OUT=$WORK_DIR/out

say() { printf '%s\n' "$*"; }
die() { printf 'memory_budget.sh: %s\n' "$*" >&2; exit 1; }

[ -x /usr/bin/time ] && /usr/bin/time -v true >/dev/null 2>&1 ||
  die "GNU time is missing (apt-get install time)"
# shellcheck source=bench/job_photos.sh
. "$ROOT/bench/job_photos.sh"
build_bench pixtrel-batch pixtrel_make_job_photos
[ -x "$BATCH" ] || die "$BATCH is missing"
mkdir -p "$WORK_DIR"

# ---- photos, made once ---------------------------------------------------------------------------
find_job_photos "$PHOTOS"

# The large PNGs: a 64 x 64 gradient drawn up to 16384 x 16384 by nearest pixels (blocks of 256 x 256
# compress to almost nothing), written by the build's own pixtrel-batch.
BIG=$WORK_DIR/big
if [ ! -f "$BIG/.made" ]; then
  say "Making three 16384 x 16384 PNGs in $BIG (once)..."
  rm -rf "$BIG"
  mkdir -p "$BIG"
  python3 - "$BIG/seed.png" <<'EOF'
import struct, sys, zlib
w = h = 64
rows = b''.join(b'\0' + bytes(v for x in range(w) for v in (x * 4, y * 4, (x + y) * 2)) for y in range(h))
chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
open(sys.argv[1], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
                              + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
EOF
  "$BUILD_DIR/pixtrel-batch" --jobs 1 --size=16384x16384 -f png -o "$BIG" "$BIG/seed.png" >/dev/null
  for i in 1 2 3; do cp "$BIG/seed__16384X16384.png" "$BIG/big$i.png"; done
  rm "$BIG/seed.png" "$BIG/seed__16384X16384.png"
  date >"$BIG/.made"
fi

RESIZE_LIST=$WORK_DIR/ResizeList.ini
{
  for e in "0 800 600 No Yes .jpg" "1 1920 1080 No No .png" "2 -1 -1 Yes No .jpg"; do
    read -r index width height same keep format <<<"$e"
    printf '[ResizeSection%d]\nWidth=%s\nHeight=%s\nSameSizeAsTheOriginalPhoto=%s\n' \
      "$index" "$width" "$height" "$same"
    printf 'KeepAspectRatio=%s\nSaveToOriginalPhotoDirectory=No\nSavePath=%s\n' "$keep" "$OUT"
    printf 'SameFileFormatAsTheOriginalPhoto=No\nFileFormat=%s\n' "$format"
  done
} >"$RESIZE_LIST"

# ---- measuring -----------------------------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
mib() {  # SIZE with a K, M or G suffix, in MiB
  case $1 in *K) echo $((${1%K} / 1024)) ;; *M) echo "${1%M}" ;; *G) echo $((${1%G} * 1024)) ;; esac
}

# measure LABEL CAP COMMAND...: runs the command RUNS times on a fresh output directory.
measure() {
  local label=$1 cap=$2
  shift 2
  local rsses="" walls="" faults=""
  for _ in $(seq "$RUNS"); do
    rm -rf "$OUT"
    /usr/bin/time -v -o "$WORK_DIR/time.txt" "$@" >"$WORK_DIR/run.log" 2>&1 ||
      { sed -n '1,20p' "$WORK_DIR/run.log" >&2; die "$label: the run failed"; }
    rsses+=" $(awk -F': ' '/Maximum resident set size/ { print int($2 / 1024) }' "$WORK_DIR/time.txt")"
    walls+=" $(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0
                 for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$WORK_DIR/time.txt")"
    faults+=" $(awk -F': ' '/Minor \(reclaiming a frame\) page faults/ { print $2 }' "$WORK_DIR/time.txt")"
  done
  local rss top wall fault
  rss=$(tr ' ' '\n' <<<"$rsses" | grep . | median)
  top=$(tr ' ' '\n' <<<"$rsses" | grep . | sort -g | tail -1)
  wall=$(tr ' ' '\n' <<<"$walls" | grep . | median)
  fault=$(tr ' ' '\n' <<<"$faults" | grep . | median)
  printf '  %-22s peak %5d MiB (%+5d over the cap of %s; highest %5d MiB)  %6.2f s  %7d minor faults\n' \
    "$label" "$rss" $((rss - $(mib "$cap"))) "$cap" "$top" "$wall" "$fault"
}

say "Memory under --memory: $BATCH"
say "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo);" \
  "load average at start:$(cut -d' ' -f1-3 /proc/loadavg | sed 's/^/ /'); median of $RUNS run(s)"
say " three 16384 x 16384 PNGs to 800 x 600 .jpg"
for sampling in nearest smooth; do
  smooth=()
  [ "$sampling" = smooth ] && smooth=(--smooth)
  measure "$sampling, --jobs 2" 256M "$BATCH" --jobs 2 --memory=256M --size=800x600 "${smooth[@]}" \
    -f jpg -o "$OUT" "$BIG"/big1.png "$BIG"/big2.png "$BIG"/big3.png
done
say " the standard job"
for cap in $CAPS; do
  for n in $JOBS_LIST; do
    measure "--jobs $n" "$cap" "$BATCH" --jobs "$n" --memory="$cap" --resize-list="$RESIZE_LIST" \
      "${job_photos[@]}"
  done
done
