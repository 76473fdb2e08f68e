#!/usr/bin/env bash
# tag --write-xmp by the Windows program in a folder and on a file whose names
# no ANSI code page holds: a sidecar with the keywords in their three forms,
# and a second run that changes nothing. Needs only bash, so that it runs in
# the emulated 32-bit system too; sidecar_end_to_end_test.py checks sidecars
# fully under wine64, read back with exiftool.
#   sidecar_smoke_test.sh WINE QUENLOW EXAMPLES_DIR
set -uo pipefail
wine=$1 tool=$2 examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder='写真 사진 é'
mkdir "$work/$folder"
cp "$examples/images/portrait/phone-3x4.jpg" "$work/$folder/縦向き-세로.jpg"
cd "$work" || exit 1
sidecar="$folder/縦向き-세로.jpg.xmp"

failed=0
check() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    printf '%s:\n  expected %s\n  got      %s\n' "$1" "$2" "$3" >&2
    failed=1
  fi
}
tag() { "$wine" "$tool" tag --write-xmp "$examples/rules.ini" "$folder" 2>&1 | tr -d '\r' | tr '\\' /; }

check "first run" "created  $sidecar  +形状|向き|縦長  +形状|縦横比|縦位置の写真
1 image read; sidecars: 1 created, 0 changed, 0 removed, 0 unchanged; 0 errors" "$(tag)"
for keyword in '形状|向き|縦長' '形状/向き/縦長' '縦長' '形状|縦横比|縦位置の写真' '形状/縦横比/縦位置の写真' '縦位置の写真'; do
  grep -qF "<rdf:li>$keyword</rdf:li>" "$sidecar" || { echo "$sidecar: no keyword $keyword" >&2; failed=1; }
done
cp "$sidecar" written.xmp
check "second run" "unchanged  $sidecar
1 image read; sidecars: 0 created, 0 changed, 0 removed, 1 unchanged; 0 errors" "$(tag)"
cmp -s written.xmp "$sidecar" || { echo "$sidecar: changed by the second run" >&2; failed=1; }
check "files in the folder" "縦向き-세로.jpg
縦向き-세로.jpg.xmp" "$(ls "$folder")"
[ $failed -eq 0 ] && echo "sidecar written and kept"
exit $failed
