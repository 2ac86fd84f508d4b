#!/usr/bin/env bash
# Peak memory and wall time of pixtrel-batch on small hostile files (GNU time): photo files far
# larger than the picture their header declares (sparse, a few KiB on disk), and the tiny files of
# tests/data/hostile whose headers claim a picture of a GiB that their data cannot fill, one by one
# and six at once with six workers. Each line: what was run, its exit status, peak resident memory
# (MiB) and wall time (s). A run that refuses a file exits 1 and names it in red; what matters here
# is what the refusal or the decode costs.
#
# Environment:
#   BUILD_DIR   build directory holding pixtrel-batch (default: build); built unless SKIP_BUILD=1
#   WORK_DIR    where the files and outputs go (default: $BUILD_DIR/bench-hostile); it must be on a
#               file system with sparse files
#   HOLE        the size of the sparse files (default 3G, as `truncate -s` takes it)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
WORK_DIR=${WORK_DIR:-$BUILD_DIR/bench-hostile}
HOLE=${HOLE:-3G}
BATCH=$BUILD_DIR/pixtrel-batch
HOSTILE=$ROOT/tests/data/hostile

die() { printf 'hostile_memory.sh: %s\n' "$*" >&2; exit 1; }

if [ "${SKIP_BUILD:-0}" != 1 ]; then
  cmake --build "$BUILD_DIR" --target pixtrel-batch -j 4 >/dev/null ||
    die "the build failed (run cmake --build $BUILD_DIR to see why)"
fi
[ -x "$BATCH" ] || die "$BATCH is missing"
[ -x /usr/bin/time ] || die "GNU time (/usr/bin/time) is missing: apt-get install time"

rm -rf "$WORK_DIR"
mkdir -p "$WORK_DIR/in" "$WORK_DIR/out"
cd "$WORK_DIR/in"

# A whole 16 x 16 PNG, and the same file's signature and header alone, each followed by a hole.
python3 - <<'EOF'
import struct, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0))
rows = b"".join(b"\0" + bytes([x * 16, 255 - x * 16, 128]) * 16 for x in range(16))
open("whole_16x16_then_a_hole.png", "wb").write(
    head + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
open("header_16x16_then_a_hole.png", "wb").write(head)
EOF
for f in whole_16x16_then_a_hole.png header_16x16_then_a_hole.png; do truncate -s "$HOLE" "$f"; done
if [ "$(du -k whole_16x16_then_a_hole.png | cut -f1)" -gt 1024 ]; then
  die "$WORK_DIR keeps no sparse files; set WORK_DIR to a folder on one that does"
fi

SIX=(bmp_256x1048576_data_for_16_rows.bmp bmp_rle8_16384x16384_ends_at_once.bmp
     bmp_rle8_16384x16384_deltas_to_the_last_row.bmp gif_4080x65535_screen_around_an_empty_image.gif
     gif_4080x65535_screen_around_a_1x1_image.gif gif_16384x16384_image_ends_after_one_pixel.gif)
for f in "${SIX[@]}"; do cp "$HOSTILE/$f" .; done

# Runs pixtrel-batch on the photos given (after the label) with the run options of $RUN and the
# options of one 64 x 64 PNG entry and $ENTRY, and prints one line about it.
measure() {
  local label=$1
  shift
  local stats=$WORK_DIR/time.txt status=0 kib seconds
  # shellcheck disable=SC2086 # the option lists are split into words on purpose
  /usr/bin/time -o "$stats" -f '%M %e' "$BATCH" --color=never ${RUN:-} --size=64x64 --format=png \
    ${ENTRY:-} -o "$WORK_DIR/out" "$@" >"$WORK_DIR/log.txt" 2>&1 || status=$?
  read -r kib seconds < <(tail -n 1 "$stats")
  awk -v label="$label" -v status="$status" -v kib="$kib" -v seconds="$seconds" \
    'BEGIN { printf "%-66s exit %d %8.1f MiB %7.2f s\n", label, status, kib / 1024, seconds }'
  rm -rf "${WORK_DIR:?}/out"/*
}

printf 'pixtrel-batch %s, %s cores\n' "$BUILD_DIR" "$(nproc)"
for f in whole_16x16_then_a_hole.png header_16x16_then_a_hole.png; do
  measure "$f ($HOLE)" "$f"
  RUN=--dry-run measure "$f ($HOLE), --dry-run" "$f"
  ENTRY=--metadata=keep measure "$f ($HOLE), --metadata=keep" "$f"
done
for f in "${SIX[@]}"; do measure "$f" "$f"; done
RUN=--jobs=6 measure "the six above, --jobs=6" "${SIX[@]}"
