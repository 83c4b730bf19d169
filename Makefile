# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrapper over CMake. Each kind of build has its own folder.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

BUILD := build
ASAN_BUILD := build-asan
BENCH_BUILD := build-bench
FUZZ_BUILD := build-fuzz

.PHONY: all build run test test-sanitize bench fuzz fuzz-seeds package check-package clean

all: build

# The benchmarks are built with the tests (make bench runs them from a release
# build of their own), so that one that no longer builds is seen at once.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZECON_BENCH=ON $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The program against the simulated unit when no real unit is configured.
# Its window needs a graphical display, which is asked for before anything is
# built; only the window and the simulator are built, not the tests.
run:
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
	  echo "make run: no display: ZeCon's window needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set"; \
	  echo "          (run it in a desktop session, over ssh -X, or as: xvfb-run make run; tools/install-deps brings xvfb)"; \
	  exit 1; fi
	@$(MAKE) --no-print-directory $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target zecon zeku17-sim
	$(BUILD)/gui/zecon --simulator

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The same tests with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZECON_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The Debian package of the build (build/package/zecon_*.deb), through CPack.
package: build
	rm -f $(BUILD)/package/*.deb
	cd $(BUILD) && cpack -G DEB

# Every source file's SPDX line, and the package checked: lintian, the desktop entry, AppStream, its files, the
# installed programs, and install and removal with dpkg in a scratch root.
check-package: package
	tools/spdx-headers --check
	tools/check-package $(BUILD)/package/*.deb

bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DZECON_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	tools/run-benchmarks $(BENCH_BUILD)

fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZECON_FUZZ=ON -DZECON_GUI=OFF -DZECON_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tools/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The fuzz targets built and run once over their committed seeds, the inputs
# that crashed them once among them: a quick check that they still build and
# that nothing they found has come back.
fuzz-seeds:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZECON_FUZZ=ON -DZECON_GUI=OFF -DZECON_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	set -e; for target in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  name=$$(basename $$target); seeds=fuzz/corpus/$${name#fuzz_}; \
	  mkdir -p $(FUZZ_BUILD)/seeds-run/$$name; \
	  if [ -d $$seeds ]; then $$target -runs=0 -timeout=30 $(FUZZ_BUILD)/seeds-run/$$name $$seeds >$(FUZZ_BUILD)/$$name.seeds.log 2>&1 \
	    || { tail -20 $(FUZZ_BUILD)/$$name.seeds.log; echo "$$name failed on its seeds"; exit 1; }; fi; \
	done; echo "every fuzz target passed its seeds"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
