#!/usr/bin/env bash
# Times our HEIC decode against heif-convert, our JPEG XL decode against djxl and our WebP encode
# against cwebp at the same settings (quality 90, method 4), each as a whole process on the same
# 12-megapixel photo (4000 x 3000, the first photo of the standard job), and prints the median of
# RUNS runs and the ratio.
# heif-convert has to write its picture somewhere: .y4m is its cheapest output (the decoded YUV
# planes as they are, no colour conversion), so its time is little more than the decode.
# Usage: bench/modern_codecs.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$1
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/pixtrel_make_job_photos" --scale=1 "$work" >/dev/null
photo=$(ls "$work"/job01_4000x3000.jpg)
"$build/bench/pixtrel_codec_file" encode "$photo" "$work/photo.png"
heif-enc -q 90 "$work/photo.png" -o "$work/photo.heic" >/dev/null
cjxl "$work/photo.png" "$work/photo.jxl" -d 1 >/dev/null 2>&1

# The median wall time in milliseconds of running "$@" $runs times.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

report() {
  local name=$1 ours=$2 theirs=$3 tool=$4
  awk -v n="$name" -v a="$ours" -v b="$theirs" -v t="$tool" \
    'BEGIN { printf "%-12s pixtrel %6d ms   %-12s %6d ms   ratio %.2f\n", n, a, t, b, a / b }'
}

ours=$(median_ms "$build/bench/pixtrel_codec_file" decode "$work/photo.heic")
theirs=$(median_ms heif-convert "$work/photo.heic" "$work/out.y4m")
report "HEIC decode" "$ours" "$theirs" heif-convert

ours=$(median_ms "$build/bench/pixtrel_codec_file" decode "$work/photo.jxl")
theirs=$(median_ms djxl "$work/photo.jxl" "$work/out.ppm")
report "JXL decode" "$ours" "$theirs" djxl

ours=$(median_ms "$build/bench/pixtrel_codec_file" encode "$work/photo.png" "$work/ours.webp")
theirs=$(median_ms cwebp -q 90 -m 4 "$work/photo.png" -o "$work/theirs.webp")
report "WebP encode" "$ours" "$theirs" cwebp
