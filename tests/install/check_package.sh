#!/bin/sh
# SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the build tree into a temporary folder and
# checks its control fields, its dependencies and its contents, then runs
# Debian's own checks (lintian): any error or warning fails.
#   check_package.sh BUILD_DIR VERSION
set -eu

build=$1
version=$2
id=io.github.kobutacalc.KobutaCalc
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || {
    cat "$tmp/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
}

deb=$tmp/kobutacalc_${version}_amd64.deb
if [ ! -f "$deb" ]; then
    ls "$tmp" >&2
    echo "FAIL: no $(basename "$deb")" >&2
    exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kobutacalc ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"

# Package names only, one a line: "a (>= 1), b | c" -> a, b, c.
field Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g; /^$/d' >"$tmp/depends"
for p in libqt6widgets6 libqt6printsupport6 fonts-ipafont-gothic qt6-translations-l10n libc6 libstdc++6; do
    grep -qx "$p" "$tmp/depends" || fail "Depends lacks $p (Depends: $(field Depends))"
done
# A dependency on a build-only package would drag a compiler onto a user's machine.
if grep -E -- '-dev$|^libasan|^libubsan' "$tmp/depends" >&2; then
    fail "Depends names build-only packages"
fi

# Files only, as absolute paths.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$tmp/files"
for f in /usr/bin/kobutacalc \
         /usr/share/applications/$id.desktop \
         /usr/share/metainfo/$id.metainfo.xml \
         /usr/share/mime/packages/$id.xml \
         /usr/share/icons/hicolor/16x16/apps/$id.png \
         /usr/share/icons/hicolor/32x32/apps/$id.png \
         /usr/share/icons/hicolor/48x48/apps/$id.png \
         /usr/share/icons/hicolor/256x256/apps/$id.png \
         /usr/share/icons/hicolor/scalable/apps/$id.svg \
         /usr/share/doc/kobutacalc/copyright \
         /usr/share/doc/kobutacalc/changelog.gz \
         /usr/share/man/man1/kobutacalc.1.gz \
         /usr/share/man/ja/man1/kobutacalc.1.gz; do
    grep -qxF "$f" "$tmp/files" || fail "package lacks $f"
done
# Libraries, headers or test programs of the build have no place in it.
if grep -vE "^/usr/(bin/kobutacalc|share/(applications|metainfo|mime/packages|icons/hicolor|doc/kobutacalc|man)/.*)$" "$tmp/files" >&2; then
    fail "package holds files beyond the program, its desktop files and its documents (listed above)"
fi
if dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/kobutacalc" && $1 !~ /^-rwxr-xr-x/' | grep -q .; then
    fail "usr/bin/kobutacalc is not mode 0755"
fi

# The changelog's latest entry and the metainfo's latest release are this version.
dpkg-deb -x "$deb" "$tmp/root"
entry=$(gzip -dc "$tmp/root/usr/share/doc/kobutacalc/changelog.gz" | head -n 1)
case $entry in
    "kobutacalc ($version) "*) ;;
    *) fail "changelog's latest entry is not $version: $entry" ;;
esac
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$tmp/root/usr/share/metainfo/$id.metainfo.xml" | head -n 1)
[ "$release" = "$version" ] || fail "metainfo's latest release is '$release', not $version"

# Debian's checks: errors and warnings fail, notes are shown.
if ! lintian --fail-on error,warning --display-info "$deb" >"$tmp/lintian.log" 2>&1; then
    cat "$tmp/lintian.log" >&2
    fail "lintian"
fi

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb"): all checks passed"
