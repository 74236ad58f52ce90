#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and checks what
# an installation would hold: the program with its help file beside it, the
# link on the PATH, a manual page for every command, the desktop entry, the
# metainfo and the icons.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

deb=$("$top/tools/package" "$scratch/out" | tail -n 1)
root=$scratch/root
dpkg-deb -x "$deb" "$root"
passes=0 failures=0
# Width and height from a PNG file's header.
png_size() { od -An -tu4 --endian=big -j16 -N8 "$1" | awk '{print $1 "x" $2}'; }
check() {
    if eval "$2"; then passes=$((passes + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

check "the program is in its private folder" '[ -x "$root/usr/lib/kurvo/kurvo" ]'
check "the help file is beside it, as the help path rule expects" \
      '[ -s "$root/usr/lib/kurvo/kurvo.HLP" ]'
check "the driver check is beside it, where the program runs it" \
      '[ -x "$root/usr/lib/kurvo/kurvo-driver-check" ]'
check "kurvo on the PATH links to the program" \
      '[ "$(readlink "$root/usr/bin/kurvo")" = "../lib/kurvo/kurvo" ]'
for command in "$root"/usr/bin/*; do
    name=$(basename "$command")
    check "$name has a manual page" '[ -s "$root/usr/share/man/man1/$name.1.gz" ]'
done
for size in 16 22 24 32 48 64 128 256; do
    check "icon ${size}x${size}" \
          '[ "$(png_size "$root/usr/share/icons/hicolor/${size}x${size}/apps/kurvo.png")" = "${size}x${size}" ]'
done
check "the desktop entry is valid" \
      'desktop-file-validate "$root/usr/share/applications/org.kurvo.Kurvo.desktop"'
check "the desktop entry has a Japanese comment" \
      'grep -q "^Comment\[ja\]=" "$root/usr/share/applications/org.kurvo.Kurvo.desktop"'
check "the metainfo is valid" \
      'appstreamcli validate --no-net "$root/usr/share/metainfo/org.kurvo.Kurvo.metainfo.xml" >/dev/null'
check "nothing is installed outside /usr" \
      '[ "$(ls "$root")" = "usr" ]'
check "the package depends on Qt 6 Widgets and a CJK font" \
      'dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" && dpkg-deb -f "$deb" Depends | grep -q "fonts-ipafont-gothic"'
check "the package depends on Qt's Japanese texts" \
      'dpkg-deb -f "$deb" Depends | grep -q "qt6-translations-l10n"'

echo "package checks: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
