# Thin wrapper around CMake; see README.md.
BUILD   ?= build
SANBUILD ?= build-sanitize
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: all build test sanitize demo install clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize:
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@BIN=$(BUILD)/bin sh examples/demo.sh

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SANBUILD)

# Fuzzing: every harness in fuzz/ for FUZZ_SECONDS each, seeded from the
# command-line test tables. Crashes are left in $(FUZZBUILD)/artifacts/.
# -O1 runs each input faster than -O0 and still gives readable stack
# traces.
FUZZBUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DFUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build $(FUZZBUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) sh fuzz/run.sh $(FUZZBUILD)

# Benchmark against the peers (bench/install-peers installs them); writes
# bench/RESULTS.md. Never part of `make test`.
.PHONY: bench
bench: build
	python3 bench/run.py $(BUILD)/bin
