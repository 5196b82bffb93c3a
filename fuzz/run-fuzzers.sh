#!/bin/bash
# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the fuzz targets of the list that CMake writes (one a line, tab
# separated: name, program, work corpus, seed corpus, artifact prefix), each
# for SECONDS, and ends with one line per target: executions, time, crashes.
# A crash stops only its own target; the exit status is 1 if any crashed.
#   run-fuzzers.sh LIST SECONDS [NAME...]    (no NAME: every target listed)
set -u -o pipefail

list=$1
seconds=$2
shift 2

# The locale the tests pin. Leak detection stays on: no target opens a window.
export LC_ALL=C.UTF-8

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
summary=()
failed=0

while IFS=$'\t' read -r name program work seeds prefix; do
    [ -n "$name" ] || continue
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
        continue
    fi
    echo "== $name ($seconds s)"
    mkdir -p "$work" "$(dirname "$prefix")"
    touch "$tmp/start"
    start=$(date +%s)
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$prefix" "$work" "$seeds" </dev/null 2>&1 | tee "$tmp/$name.log"
    status=$?
    took=$(($(date +%s) - start))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$tmp/$name.log" | tail -n 1)
    crashes=$(find "$(dirname "$prefix")" -maxdepth 1 -name "$(basename "$prefix")*" -newer "$tmp/start" | wc -l)
    if [ "$status" -ne 0 ]; then
        failed=1
        [ "$crashes" -gt 0 ] || crashes=1 # stopped without leaving an input
    fi
    summary+=("$name: ${runs:-0} executions, $took s, $crashes crashes")
done <"$list"

if [ ${#summary[@]} -eq 0 ]; then
    echo "no fuzz target of that name in $list" >&2
    exit 1
fi
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $failed
