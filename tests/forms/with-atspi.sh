#!/bin/sh
# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test on a real X server (Xvfb) with a D-Bus session and an AT-SPI
# bus of its own, so that Qt's bridge to screen readers is on and sends its
# events. Exits 77 (skipped) where Xvfb, D-Bus or AT-SPI is not installed.
set -u
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    if [ -x "$candidate" ]; then
        launcher=$candidate
        break
    fi
done
if ! command -v xvfb-run >/dev/null || ! command -v dbus-run-session >/dev/null || [ -z "$launcher" ]; then
    echo "skipped: needs xvfb-run, dbus-run-session and at-spi-bus-launcher"
    exit 77
fi
# An X server that could not start (a display taken meanwhile, a stale lock)
# is not the test's failure: one more try on another display.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
        "$0" --launch-immediately &
        bus=$!
        "$@"
        status=$?
        kill "$bus" 2>/dev/null
        exit "$status"' "$launcher" "$@" >"$log" 2>&1
    status=$?
    cat "$log"
    if [ "$status" -eq 0 ] || ! grep -q "could not connect to display" "$log"; then
        exit "$status"
    fi
    echo "the X server could not be reached (try $attempt)" >&2
done
exit "$status"
