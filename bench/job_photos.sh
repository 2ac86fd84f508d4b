# Sourced by the whole-run benchmarks: the build they time, and the standard job's photos. Needs
# ROOT, BUILD_DIR, say and die from the script that sources it.

# build_bench TARGET...: configures BUILD_DIR for the benchmarks (Release when new) and builds the
# targets, unless SKIP_BUILD=1.
build_bench() {
  [ "${SKIP_BUILD:-0}" = 1 ] && return 0
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake -S "$ROOT" -B "$BUILD_DIR" -DPIXTREL_BUILD_BENCH=ON >/dev/null
  cmake --build "$BUILD_DIR" --target "$@" -j "$(nproc)" >/dev/null ||
    die "the build failed (run cmake --build $BUILD_DIR to see why)"
}

# find_job_photos DIR: the 16 photos of the standard job in DIR, sorted, in the array job_photos;
# made there first (by BUILD_DIR's pixtrel_make_job_photos) when DIR has none.
find_job_photos() {
  local dir=$1
  if [ ! -f "$dir/.made" ]; then
    say "Making the standard job's photos in $dir (once; takes a minute)..."
    mkdir -p "$dir"
    "$BUILD_DIR/bench/pixtrel_make_job_photos" "$dir" >"$dir/photos.txt" || die "making the photos failed"
    date >"$dir/.made"
  fi
  mapfile -t job_photos < <(find "$dir" -maxdepth 1 -type f \( -name '*.jpg' -o -name '*.png' \) | sort)
  [ "${#job_photos[@]}" -eq 16 ] || die "expected 16 photos in $dir, found ${#job_photos[@]}"
}
