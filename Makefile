# The two commands every user needs: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/pixtrel ]; then $(BUILD_DIR)/pixtrel; \
	else echo "The window comes in a later release; meanwhile try:"; \
	echo "  $(BUILD_DIR)/pixtrel-batch examples/PhotoList.ini examples/ResizeList.ini"; fi

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/pixtrel_bench

clean:
	rm -rf $(BUILD_DIR)
