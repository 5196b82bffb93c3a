#!/bin/sh
# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree into a temporary prefix, checks the installed files,
# validates the desktop entry and the metainfo, checks in a home of its own
# that plan files have their type and open with the program, and starts the
# program the way the desktop entry does.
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
mime=$prefix/share/mime/packages/$id.xml
plan_type=application/x-kobutacalc-plan

[ -x "$prefix/bin/kobutacalc" ] || fail "bin/kobutacalc missing or not executable"
for f in "$desktop" "$metainfo" "$mime"; do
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
[ "$(key MimeType)" = "$plan_type;" ] || fail "MimeType=$(key MimeType)"
case $(key Exec) in
    *%f*) ;;
    *) fail "Exec=$(key Exec) passes no file" ;;
esac

# Plan files open from a file manager: in a home of its own whose data
# folder holds the installed type and entry, a .kobuta file has the plan
# type, and the program's entry is the default for it, for a desktop that
# asks shared-mime-info directly and for one that asks GLib (GNOME).
home=$tmp/home
mkdir -p "$home/data/mime/packages" "$home/data/applications" "$home/config"
cp "$mime" "$home/data/mime/packages/"
cp "$desktop" "$home/data/applications/"
update-mime-database "$home/data/mime" >"$tmp/mime.log" 2>&1 || {
    cat "$tmp/mime.log" >&2
    fail "update-mime-database"
}
update-desktop-database "$home/data/applications" || fail "update-desktop-database"
printf '{"format": 1}\n' >"$tmp/plan.kobuta"
in_home() {
    desktop_name=$1
    shift
    env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP="$desktop_name" "$@"
}
for desktop_name in "" GNOME; do
    type=$(in_home "$desktop_name" xdg-mime query filetype "$tmp/plan.kobuta" 2>&1) || true
    [ "$type" = "$plan_type" ] || fail "xdg-mime (desktop '$desktop_name') gives '$type' for a .kobuta file"
    default=$(in_home "$desktop_name" xdg-mime query default "$plan_type" 2>&1) || true
    [ "$default" = "$id.desktop" ] || fail "xdg-mime (desktop '$desktop_name') opens plans with '$default'"
done

# The program links only system libraries; a search path of its own would load
# the build tree's or a stray folder's copies instead.
if readelf -d "$prefix/bin/kobutacalc" | grep -E '\((RPATH|RUNPATH)\)' >&2; then
    fail "installed binary carries a library search path"
fi

# Start the program with the entry's own command, found through PATH as a
# desktop does, with a plan file for %f. Still running when the timeout ends
# it (124) means it started.
exec_line=$(key Exec | sed "s|%f|'$tmp/plan.kobuta'|")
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
