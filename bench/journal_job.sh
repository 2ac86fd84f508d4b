#!/usr/bin/env bash
# The cost of a run journal and the latency of a watched folder.
#
# 1. The standard job (16 photos x 3 entries, bench/standard_lists.sh) with and without
#    --journal, alternating, RUNS rounds each on a fresh output folder: the median wall time of
#    each and their ratio (goal: the journal costs under 2 %).
# 2. A watch (pixtrel-batch --watch, the 800 x 600 entry) on an empty folder, into which the job's
#    photos are copied one at a time, each once the file of the one before is written: the time
#    from the end of each copy (its close) to its file being there, median and highest (goal:
#    under 2 s).
#
# Environment:
#   BUILD_DIR   build directory to use (default: build); built unless SKIP_BUILD=1
#   RUNS        rounds of part 1 (default 5)
#   JOBS        --jobs for every run (default: the program's own choice)
#   WORK_DIR    where the photos, lists and outputs go (default: $BUILD_DIR/bench-journal); the
#               photos are made once and kept in $WORK_DIR/photos
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
RUNS=${RUNS:-5}
WORK_DIR=${WORK_DIR:-$BUILD_DIR/bench-journal}
PHOTOS=$WORK_DIR/photos
OUT=$WORK_DIR/out
BATCH=$BUILD_DIR/pixtrel-batch

say() { printf '%s\n' "$*"; }
die() { printf 'journal_job.sh: %s\n' "$*" >&2; exit 1; }

# shellcheck source=bench/job_photos.sh
. "$ROOT/bench/job_photos.sh"
build_bench pixtrel-batch pixtrel_make_job_photos
find_job_photos "$PHOTOS"
# shellcheck source=bench/standard_lists.sh
. "$ROOT/bench/standard_lists.sh"
write_standard_lists "$WORK_DIR" "$OUT"
jobs_args=()
[ -n "${JOBS:-}" ] && jobs_args=(--jobs "$JOBS")

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

say "Journal cost: standard job, $RUNS rounds; machine: $(nproc) cores, load average" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
plain=()
journaled=()
for round in $(seq "$RUNS"); do
  for kind in plain journaled; do
    rm -rf "$OUT" "$WORK_DIR/run.journal"
    mkdir -p "$OUT"
    sync
    extra=()
    [ $kind = journaled ] && extra=(--journal="$WORK_DIR/run.journal")
    t0=$(now)
    "$BATCH" "${jobs_args[@]}" "${extra[@]}" -r "$WORK_DIR/nearest.ini" "${job_photos[@]}" \
      >"$WORK_DIR/run.log" 2>&1 || { cat "$WORK_DIR/run.log" >&2; die "the $kind run failed"; }
    t1=$(now)
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
    printf '  round %d %-10s %7.3f s\n' "$round" "$kind" "$wall"
    if [ $kind = plain ]; then plain+=("$wall"); else journaled+=("$wall"); fi
  done
done
p=$(printf '%s\n' "${plain[@]}" | median)
j=$(printf '%s\n' "${journaled[@]}" | median)
awk -v p="$p" -v j="$j" 'BEGIN {
  printf "  median without journal %.3f s, with %.3f s: %+.1f %% (goal < 2 %%)\n", p, j, 100 * (j - p) / p }'

say ""
say "Watch latency: ${#job_photos[@]} photos copied in one at a time"
watched=$WORK_DIR/watched
rm -rf "$watched" "$WORK_DIR/watch.journal" "$OUT"
mkdir -p "$watched" "$OUT"
"$BATCH" "${jobs_args[@]}" --watch="$watched" --size=800x600 --keep-aspect --format=jpg \
  --out="$OUT" --journal="$WORK_DIR/watch.journal" >"$WORK_DIR/watch.log" 2>&1 &
watcher=$!
trap 'kill "$watcher" 2>/dev/null || :' EXIT
while [ ! -f "$WORK_DIR/watch.journal" ]; do sleep 0.01; done
latencies=()
for photo in "${job_photos[@]}"; do
  name=$(basename "${photo%.*}")
  cp "$photo" "$watched/"
  t0=$(now)
  until compgen -G "$OUT/${name}__800X600*.jpg" >/dev/null; do
    sleep 0.005
    kill -0 "$watcher" 2>/dev/null || { cat "$WORK_DIR/watch.log" >&2; die "the watch ended"; }
  done
  t1=$(now)
  latency=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
  printf '  %-28s %6.3f s\n' "$(basename "$photo")" "$latency"
  latencies+=("$latency")
done
kill -TERM "$watcher"
wait "$watcher" || die "the watch did not stop cleanly on SIGTERM"
trap - EXIT
m=$(printf '%s\n' "${latencies[@]}" | median)
h=$(printf '%s\n' "${latencies[@]}" | sort -g | tail -1)
say "  median $m s, highest $h s (goal < 2 s; the photo settles for 0.3 s before it is taken)"
