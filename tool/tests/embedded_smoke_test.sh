#!/usr/bin/env bash
# tag --write-embedded and untag by the Windows program on the JPEG and the
# HEIC that make-embedded-reference made on the build machine: the same bytes
# as the native tool's, a second run that changes nothing, no temporary file
# left.
# Needs only bash and cmp, so that it runs in the emulated 32-bit system too;
# embedded_end_to_end_test.py checks the writer fully under wine64.
#   embedded_smoke_test.sh WINE QUENLOW RULES REFERENCE_DIR
set -uo pipefail
wine=$(realpath "$1") tool=$(realpath "$2") rules=$(realpath "$3") reference=$(realpath "$4")
[ -f "$reference/untagged.heic" ] || { echo "no reference in $reference: build the target windows_embedded_reference" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$reference/photo.jpg" "$reference/photo.heic" "$work/"
cd "$work" || exit 1

failed=0
# what, the file, the native tool's file, the tool's words before RULES FILE, and what it says first.
run() {
  local what=$1 file=$2 expected=$3 said=$4
  shift 4
  local out
  out=$("$wine" "$tool" "$@" "$rules" "$file" 2>&1 | tr -d '\r')
  [ "${out%%$'\n'*}" = "$said" ] || { printf '%s:\n  expected %s\n  got      %s\n' "$what" "$said" "$out" >&2; failed=1; }
  cmp "$file" "$reference/$expected" >&2 || { echo "$what: not the native tool's $expected" >&2; failed=1; }
}
for file in photo.jpg photo.heic; do
  ext=${file#photo.}
  run "tag" "$file" "tagged.$ext" "changed  $file  +形状|向き|横長  +形状|縦横比|4:3" tag --write-embedded
  run "second run" "$file" "tagged.$ext" "unchanged  $file" tag --write-embedded
  run "untag" "$file" "untagged.$ext" "changed  $file  -形状|向き|横長  -形状|縦横比|4:3" untag --write-embedded
done
[ "$(ls -A)" = "photo.heic"$'\n'"photo.jpg" ] || { echo "files left: $(ls -A)" >&2; failed=1; }
[ $failed -eq 0 ] && echo "keywords written and taken out as by the native tool"
exit $failed
