#!/usr/bin/env bash
# tag --write-embedded and untag by the Windows program on the JPEG that
# make-embedded-reference made on the build machine: the same bytes as the
# native tool's, a second run that changes nothing, no temporary file left.
# Needs only bash and cmp, so that it runs in the emulated 32-bit system too;
# embedded_end_to_end_test.py checks the writer fully under wine64.
#   embedded_smoke_test.sh WINE QUENLOW RULES REFERENCE_DIR
set -uo pipefail
wine=$(realpath "$1") tool=$(realpath "$2") rules=$(realpath "$3") reference=$(realpath "$4")
[ -f "$reference/untagged.jpg" ] || { echo "no reference in $reference: build the target windows_embedded_reference" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$reference/photo.jpg" "$work/"
cd "$work" || exit 1

failed=0
# what, the native tool's file, the tool's words before RULES FILE, and what it says first.
run() {
  local what=$1 expected=$2 said=$3
  shift 3
  local out
  out=$("$wine" "$tool" "$@" "$rules" photo.jpg 2>&1 | tr -d '\r')
  [ "${out%%$'\n'*}" = "$said" ] || { printf '%s:\n  expected %s\n  got      %s\n' "$what" "$said" "$out" >&2; failed=1; }
  cmp photo.jpg "$reference/$expected" >&2 || { echo "$what: not the native tool's $expected" >&2; failed=1; }
}
run "tag" tagged.jpg "changed  photo.jpg  +形状|向き|横長  +形状|縦横比|4:3" tag --write-embedded
run "second run" tagged.jpg "unchanged  photo.jpg" tag --write-embedded
run "untag" untagged.jpg "changed  photo.jpg  -形状|向き|横長  -形状|縦横比|4:3" untag --write-embedded
[ "$(ls -A)" = photo.jpg ] || { echo "files left: $(ls -A)" >&2; failed=1; }
[ $failed -eq 0 ] && echo "keywords written and taken out as by the native tool"
exit $failed
