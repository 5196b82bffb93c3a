# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands: `make run` and `make test`. Each installs what is missing first.
.PHONY: all deps configure build build-dev run test test-normal test-asan test-fuzz bench fuzz screenshots install package clean

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

all: build

deps:
	@scripts/install-deps

build/build.ninja: | deps
	cmake --preset default

build-dev/build.ninja: | deps
	cmake --preset dev

build-asan/build.ninja: | deps
	cmake --preset asan

configure: build/build.ninja

build: deps build/build.ninja
	cmake --build build -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
		echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session."; \
		exit 1; \
	fi
	./build/kobutacalc

test: test-normal test-asan test-fuzz

# The tests build in trees of their own, with warnings as errors; `build` is
# the user's build, without them.
build-dev: deps build-dev/build.ninja
	cmake --build build-dev -j $(JOBS)

test-normal: build-dev
	ctest --test-dir build-dev --output-on-failure -j $(JOBS)

test-asan: deps build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

build-fuzz/build.ninja: | deps
	cmake --preset fuzz

# Short fuzz passes from the seed corpora: part of `make test`.
test-fuzz: deps build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	ctest --test-dir build-fuzz --output-on-failure -L fuzz -j $(JOBS)

# Long fuzz runs: FUZZ_SECONDS per target (default 10 minutes).
FUZZ_SECONDS ?= 600
fuzz: deps build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	fuzz/run-fuzzers.sh build-fuzz/fuzz/fuzz_targets.txt $(FUZZ_SECONDS)

bench: build
	@for b in build/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# A PNG of every window, through a calculation of each mode, in build/screenshots/.
screenshots: build
	rm -rf build/screenshots
	xvfb-run -a -s "-screen 0 1280x1024x24" ./build/tests/forms/kc_screenshots build/screenshots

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
package: build
	cd build && cpack -G DEB
	@echo "make package: $$(cd build && ls -t kobutacalc_*_amd64.deb | head -n 1 | sed 's|^|$(CURDIR)/build/|')"

clean:
	rm -rf build build-dev build-asan build-fuzz
