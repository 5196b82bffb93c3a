#!/bin/sh
# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree into a temporary prefix, checks the installed files,
# validates the desktop entry and the metainfo, and starts the program the way
# the desktop entry does.
#   check_install.sh BUILD_DIR
set -eu

build=$1
id=io.github.kobutacalc.KobutaCalc
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || {
    cat "$tmp/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
}

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml

[ -x "$prefix/bin/kobutacalc" ] || fail "bin/kobutacalc missing or not executable"
for f in "$desktop" "$metainfo"; do
    [ -f "$f" ] || fail "${f#"$prefix"/} missing"
done

# Each size folder must hold a picture of that size, or the theme scales the wrong one.
for size in 16 32 48 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    what=$(file -b "$png" 2>&1) || true
    case $what in
        "PNG image data, $size x $size,"*) ;;
        *) fail "icon ${size}x${size}: $what" ;;
    esac
done
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
case $(file -b "$svg" 2>&1) in
    *SVG*) ;;
    *) fail "scalable icon is not an SVG: $(file -b "$svg" 2>&1)" ;;
esac

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --strict "$metainfo" >"$tmp/as.log" 2>&1 || {
    cat "$tmp/as.log" >&2
    fail "appstreamcli validate"
}

# The three files name each other: the entry its icon, the metainfo its entry.
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Icon)" = "$id" ] || fail "desktop entry Icon=$(key Icon), expected $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "metainfo does not launch $id.desktop"
for lang in "" "\[ja\]"; do
    for k in Name Comment; do
        [ -n "$(key "$k$lang")" ] || fail "desktop entry has no $k$lang"
    done
done
[ "$(key Categories)" = "Office;Finance;" ] || fail "Categories=$(key Categories)"

# The program links only system libraries; a search path of its own would load
# the build tree's or a stray folder's copies instead.
if readelf -d "$prefix/bin/kobutacalc" | grep -E '\((RPATH|RUNPATH)\)' >&2; then
    fail "installed binary carries a library search path"
fi

# Start the program with the entry's own command, found through PATH as a
# desktop does. Still running when the timeout ends it (124) means it started.
exec_line=$(key Exec)
set +e
env PATH="$prefix/bin:$PATH" QT_QPA_PLATFORM=offscreen \
    timeout 5 sh -c "exec $exec_line" >"$tmp/run.log" 2>&1
rc=$?
set -e
if [ "$rc" -ne 124 ]; then
    cat "$tmp/run.log" >&2
    fail "'$exec_line' ended with status $rc instead of running"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install into $prefix: all checks passed"
