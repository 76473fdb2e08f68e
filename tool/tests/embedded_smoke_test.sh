#!/usr/bin/env bash
# tag --write-embedded and untag by the Windows program on the photos that
# make-embedded-reference made on the build machine (JPEG, JPEG XL, PSD,
# HEIC): the
# same bytes as the native tool's, a second run that changes nothing, no
# temporary file left. Needs only bash and cmp, so that it runs in the
# emulated 32-bit system too; embedded_end_to_end_test.py checks the writer
# fully under wine64.
#   embedded_smoke_test.sh WINE QUENLOW RULES REFERENCE_DIR
set -uo pipefail
wine=$(realpath "$1") tool=$(realpath "$2") rules=$(realpath "$3") reference=$(realpath "$4")
[ -f "$reference/untagged.psd" ] || { echo "no reference in $reference: build the target windows_embedded_reference" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0
# what, the photo, the native tool's file, the tool's words before RULES FILE, and what it says first.
run() {
  local what=$1 photo=$2 expected=$3 said=$4
  shift 4
  local out
  out=$("$wine" "$tool" "$@" "$rules" "$photo" 2>&1 | tr -d '\r')
  [ "${out%%$'\n'*}" = "$said" ] || { printf '%s:\n  expected %s\n  got      %s\n' "$what" "$said" "$out" >&2; failed=1; }
  cmp "$photo" "$reference/$expected" >&2 || { echo "$what: not the native tool's $expected" >&2; failed=1; }
}
for extension in jpg jxl psd heic; do
  photo=photo.$extension
  cp "$reference/$photo" .
  run "tag $photo" "$photo" "tagged.$extension" "changed  $photo  +形状|向き|横長  +形状|縦横比|4:3" tag --write-embedded
  run "second run on $photo" "$photo" "tagged.$extension" "unchanged  $photo" tag --write-embedded
  run "untag $photo" "$photo" "untagged.$extension" "changed  $photo  -形状|向き|横長  -形状|縦横比|4:3" untag --write-embedded
  [ "$(ls -A)" = "$photo" ] || { echo "files left: $(ls -A)" >&2; failed=1; }
  rm -f "$photo"
done
[ $failed -eq 0 ] && echo "keywords written and taken out as by the native tool"
exit $failed
