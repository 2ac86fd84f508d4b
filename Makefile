# The two commands every user needs: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

SANITIZE_DIR ?= build-asan

# The benchmarks in bench/ (and Google Benchmark) are built only where asked for: by `make bench`,
# and by `make test` so that they keep compiling. `make run BENCH=ON` builds them too.
BENCH ?= OFF

.PHONY: all deps configure build run deb test test-release test-sanitize bench fuzz clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DPIXTREL_BUILD_BENCH=$(BENCH)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/pixtrel

# The Debian package of the release build: $(BUILD_DIR)/pixtrel_<version>_<arch>.deb.
deb: build
	cd $(BUILD_DIR) && cpack -G DEB

# The sources' format, then every test twice: as built for users, then built with AddressSanitizer
# and UndefinedBehaviorSanitizer (the window is left out of the second pass).
test: format-check test-release test-sanitize

test-release: BENCH = ON
test-release: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPIXTREL_SANITIZE=ON -DPIXTREL_BUILD_GUI=OFF
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Every C and C++ source as .clang-format says: format-check lists the files that are not, format
# formats them.
.PHONY: format-check format
format-check: deps
	bash scripts/format.sh --check

format: deps
	bash scripts/format.sh

bench: BENCH = ON
bench: build
	$(BUILD_DIR)/bench/pixtrel_bench

# Every fuzz target in turn for FUZZ_SECONDS each, in its own clang build (build-fuzz); the corpora
# grow in build-fuzz/corpus, failing inputs land in build-fuzz/findings.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz.sh

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
