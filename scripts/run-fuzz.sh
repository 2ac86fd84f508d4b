#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for FUZZ_SECONDS, one after another, each on its corpus in build-fuzz/corpus/<name>.
# A corpus is seeded from tests/data and from the shared image corpora beside the project (copied
# into the build directory, never into the tree), and keeps what the fuzzer adds between runs.
# Inputs that make a target fail land in build-fuzz/findings/<name>/; the script then exits 1.
#
#   FUZZ_SECONDS=60 FUZZ_TARGETS="bmp png" FUZZ_MAX_LEN=65536 scripts/run-fuzz.sh
#
# The photo formats, their targets and the extensions that seed them come from the table of
# formats, which the program pixtrel_format_table prints (one line a format: its name, its
# extensions).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
max_len=${FUZZ_MAX_LEN:-65536}
corpora=$root/../shared/corpora

bash "$root/scripts/install-fuzz-deps.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPIXTREL_BUILD_GUI=OFF -DPIXTREL_SANITIZE=ON -DPIXTREL_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target pixtrel_format_table
formats=$("$build/pixtrel_format_table")
targets=${FUZZ_TARGETS:-"$(cut -d' ' -f1 <<<"$formats" | tr '\n' ' ')ini int exif xmp icc"}
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' $targets)

# The file name patterns that seed each target.
patterns() {
  case $1 in
    ini) echo '*.ini' ;;
    int) echo '' ;;
    exif) echo '*.exif *.tif *.tiff' ;;
    xmp) echo '*.xmp' ;;
    icc) echo '*.icc *.icm' ;;
    *) awk -v name="$1" '$1 == name { for (i = 2; i <= NF; i++) printf "*.%s ", $i }' <<<"$formats" ;;
  esac
}

seed() {
  local name=$1 dir=$2 pattern
  mkdir -p "$dir"
  [ -d "$root/tests/data/fuzz/$name" ] && find "$root/tests/data/fuzz/$name" -type f -exec cp -n {} "$dir/" \;
  local patterns_list
  read -r -a patterns_list <<<"$(patterns "$name")"
  for pattern in "${patterns_list[@]}"; do
    for src in "$root/tests/data" "$root/examples" "$corpora"; do
      [ -d "$src" ] || continue
      # Named by content so that files of the same name from different folders all get in.
      find "$src" -type f -iname "$pattern" -size -1024k -print0 |
        while IFS= read -r -d '' f; do cp -n "$f" "$dir/seed-$(sha1sum <"$f" | cut -c1-16)"; done
    done
  done
  [ "$name" = exif ] && seed_jpeg_exif "$dir"
  return 0
}

# The EXIF blocks of the JPEGs in the shared corpora: the TIFF stream of each APP1 "Exif" segment.
seed_jpeg_exif() {
  [ -d "$corpora" ] || return 0
  find "$corpora" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -size -16M -print0 |
    python3 -c '
import hashlib, os, sys
for path in sys.stdin.buffer.read().split(b"\0"):
    if not path:
        continue
    data = open(path, "rb").read()
    at = 2
    while at + 4 <= len(data) and data[at] == 0xFF and data[at + 1] not in (0xD9, 0xDA):
        size = data[at + 2] << 8 | data[at + 3]
        payload = data[at + 4:at + 2 + size]
        if data[at + 1] == 0xE1 and payload.startswith(b"Exif\0\0"):
            tiff = payload[6:]
            name = "seed-" + hashlib.sha1(tiff).hexdigest()[:16]
            with open(os.path.join(sys.argv[1], name), "wb") as f:
                f.write(tiff)
        at += 2 + size
' "$1"
}

# LibRaw's demosaicing would start a thread per processor for every small input.
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1}

failed=0
for name in $targets; do
  corpus=$build/corpus/$name
  findings=$build/findings/$name
  seed "$name" "$corpus"
  mkdir -p "$findings"
  echo "== fuzz_$name for ${seconds}s on $(ls "$corpus" | wc -l) inputs"
  if ! (cd "$findings" && "$build/fuzz/fuzz_$name" "$corpus" -max_total_time="$seconds" \
        -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" 2>"$findings/last-run.log"); then
    echo "fuzz_$name FAILED: see $findings/last-run.log and the inputs in $findings/"
    failed=1
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$findings/last-run.log" || true
done
exit $failed
