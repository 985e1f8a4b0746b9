# Thin wrapper around CMake; see README.md.
BUILD   ?= build
SANBUILD ?= build-sanitize
FUZZBUILD ?= build-fuzz
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors where the project's CI asks (.ci/run passes
# TEST_WERROR=ON); a newcomer's `make demo` then `make test` keep one set of
# flags, so each source compiles once (cmake -DWERROR=ON to change that).
TEST_WERROR ?= OFF
MAKEFLAGS += --no-print-directory

.PHONY: all build test sanitize demo install uninstall clean

all: build

# The five programs only; the tests are built by `make test`.
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The tests' own tools (GoogleTest, mandoc, groff, strace) are installed
# first where missing, on Debian as root; NO_INSTALL=1 leaves the machine
# as it is. tests/run.sh then runs every test and names what was skipped;
# with CI=true in the environment a skip fails the run.
NO_INSTALL ?=
TOOLS = sh tests/tools.sh $(if $(filter-out 0,$(NO_INSTALL)),--no-install)

test:
	@$(TOOLS) $(BUILD)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DWERROR=$(TEST_WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target all testprograms
	@sh tests/run.sh $(BUILD) $(JOBS)

sanitize:
	@$(TOOLS) $(SANBUILD)
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWERROR=$(TEST_WERROR) >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS) --target all testprograms
	@sh tests/run.sh $(SANBUILD) $(JOBS)

# The bound tests with the elementary functions off by all the error their
# derivations allow (tests/CMakeLists.txt): a build of their own, without
# link-time optimisation and with assertions on.
PROOFBUILD ?= build-proofs
.PHONY: proofs
proofs:
	cmake -S . -B $(PROOFBUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
	    -DPROOFS=ON -DWERROR=$(TEST_WERROR) >/dev/null
	cmake --build $(PROOFBUILD) -j $(JOBS) --target proofs
	cd $(PROOFBUILD) && ctest --output-on-failure -j $(JOBS) -L proofs

demo: build
	@BIN=$(BUILD)/bin sh examples/demo.sh

# The folders that the install creates are noted, so that `make uninstall`
# removes them again and nothing else (files: CMake's install manifest).
INSTALL_DIRS = bin share share/man share/man/man1
install: build
	@dest=$(abspath $(PREFIX)); touch $(BUILD)/install_dirs.txt; \
	for d in $(INSTALL_DIRS); do \
	    [ -d "$$DESTDIR$$dest/$$d" ] || echo "$$DESTDIR$$dest/$$d" >> $(BUILD)/install_dirs.txt; \
	done; \
	[ -d "$$DESTDIR$$dest" ] || echo "$$DESTDIR$$dest" >> $(BUILD)/install_dirs.txt
	cmake --install $(BUILD) --prefix $(abspath $(PREFIX))

uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "nothing installed from $(BUILD)/"; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do rm -f "$$f" && echo "removed $$f"; done < $(BUILD)/install_manifest.txt
	@if [ -f $(BUILD)/install_dirs.txt ]; then \
	    sort -r $(BUILD)/install_dirs.txt | while IFS= read -r d; do \
	        rmdir "$$d" 2>/dev/null && echo "removed $$d/"; \
	    done; \
	fi; true
	@rm -f $(BUILD)/install_manifest.txt $(BUILD)/install_dirs.txt

clean:
	rm -rf $(BUILD) $(SANBUILD) $(FUZZBUILD)

# Fuzzing: every harness in fuzz/ for FUZZ_SECONDS each, seeded from the
# command-line test tables. Crashes are left in $(FUZZBUILD)/artifacts/.
# -O1 runs each input faster than -O0 and still gives readable stack
# traces.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DFUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build $(FUZZBUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) sh fuzz/run.sh $(FUZZBUILD)

# Benchmark against the peers (bench/install-peers installs them) and the
# build before the speed-ups; writes bench/RESULTS.md. Never part of `make test`.
BENCH_BASELINE ?= fbde992
.PHONY: bench bench-heavy
bench: build
	python3 bench/run.py $(BUILD)/bin --baseline $(BENCH_BASELINE)
# tailcalc's heaviest requests, slowest first, against 0.1 s of CPU each.
bench-heavy: build
	python3 bench/heavy.py $(BUILD)/bin --callgrind 6
