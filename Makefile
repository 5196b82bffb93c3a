# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands: `make run` and `make test`. Each installs what is missing first.
.PHONY: all deps deps-package deps-test configure build build-dev build-fuzz run test test-normal test-asan test-fuzz bench fuzz screenshots install package clean

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

all: build

# What building and running need; packaging adds its tools, the tests theirs.
deps:
	@scripts/install-deps

deps-package:
	@scripts/install-deps --package

deps-test:
	@scripts/install-deps --test

build/build.ninja: | deps
	cmake --preset default

build-dev/build.ninja: | deps-test
	cmake --preset dev

configure: build/build.ninja

build: deps build/build.ninja
	cmake --build build -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
		echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session."; \
		exit 1; \
	fi
	./build/kobutacalc

# Two trees, each compiled once: build-dev (GCC) and build-fuzz (clang with
# the sanitizers), each running every suite; build-fuzz adds the fuzz passes.
test: test-normal test-asan

# The tests, the benchmarks and the screenshot driver build in trees of their
# own, with warnings as errors; `build` is the user's build, without them.
build-dev: deps-test build-dev/build.ninja
	cmake --build build-dev -j $(JOBS)

test-normal: build-dev
	ctest --test-dir build-dev --output-on-failure -j $(JOBS)

build-fuzz/build.ninja: | deps-test
	cmake --preset fuzz

# The whole tree built with clang (warnings as errors), so that code only GCC
# accepts cannot creep in, with AddressSanitizer and UndefinedBehaviorSanitizer
# and assertions on (Debug, at -O1 so that the suites and the fuzzers keep
# their pace): every suite, and short fuzz passes from the seed corpora.
build-fuzz: deps-test build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS)

test-asan: build-fuzz
	ctest --test-dir build-fuzz --output-on-failure -j $(JOBS)

# The short fuzz passes alone.
test-fuzz: build-fuzz
	ctest --test-dir build-fuzz --output-on-failure -L fuzz -j $(JOBS)

# Long fuzz runs: FUZZ_SECONDS per target (default 10 minutes).
FUZZ_SECONDS ?= 600
fuzz: deps-test build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	fuzz/run-fuzzers.sh build-fuzz/fuzz/fuzz_targets.txt $(FUZZ_SECONDS)

# The benchmarks build in build-dev, optimised as the user's build is. Then
# the risk simulation's numpy yardstick, so that its figure stands in the
# same run (with Debian's own python3, which python3-numpy serves).
bench: build-dev
	@for b in build-dev/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done
	@if /usr/bin/python3 -c 'import numpy' 2>/dev/null; then \
		/usr/bin/python3 bench/risk/yardstick.py; \
	else \
		echo "bench/risk/yardstick.py skipped: /usr/bin/python3 cannot import numpy (python3-numpy)"; \
	fi

# A PNG of every window, through a calculation of each mode, in build-dev/screenshots/.
screenshots: build-dev
	rm -rf build-dev/screenshots
	xvfb-run -a -s "-screen 0 1280x1024x24" ./build-dev/tests/forms/kc_screenshots build-dev/screenshots

# Installs into $(PREFIX) (DESTDIR honoured), through sudo only when that
# folder is not writable; the manifest stays the user's so that later installs
# and the install test can rewrite it.
install: build
	@dest="$(DESTDIR)$(PREFIX)"; while [ ! -e "$$dest" ]; do dest=$$(dirname "$$dest"); done; \
	if [ -w "$$dest" ]; then \
		env DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"; \
	else \
		sudo env DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" && \
		sudo chown "$$(id -u):$$(id -g)" build/install_manifest.txt; \
	fi

# The Debian package, kobutacalc_<version>_amd64.deb in build/.
package: deps-package build
	cd build && cpack -G DEB
	@echo "make package: $$(cd build && ls -t kobutacalc_*_amd64.deb | head -n 1 | sed 's|^|$(CURDIR)/build/|')"

# build-asan: the GCC sanitizer tree of earlier versions.
clean:
	rm -rf build build-dev build-asan build-fuzz
