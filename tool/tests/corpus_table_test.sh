#!/usr/bin/env bash
# The Windows program on the corpus that corpus_test.py --table made on the
# build machine, in a folder whose name no ANSI code page holds: every good
# file with make-corpus's size as shown and as stored, every broken one an
# error. Needs only bash, awk and diff, so that it runs in the emulated 32-bit
# system too.
#   corpus_table_test.sh WINE QUENLOW RULES TABLE_DIR
set -uo pipefail
wine=$1 tool=$2 rules=$3
cd "$4" || exit 1
for folder in */; do :; done
folder=${folder%/}
[ -f expected.txt ] && [ -d "$folder" ] || { echo "no table in $4: build the target windows_corpus" >&2; exit 1; }

# "KIND NAME WIDTHxHEIGHT" for each line of tag's output: the name without its folder.
sizes() {
  awk -F'  ' -v kind="$1" '{ name = $1; sub(/.*[\\\/]/, "", name); print kind, name, $2 }'
}
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
actual=$(
  "$wine" "$tool" tag "$rules" "$folder" 2> "$errors" | sizes shown
  "$wine" "$tool" tag --stored-size "$rules" "$folder" 2> /dev/null | sizes stored
  # quenlow: FOLDER\NAME: reason
  tr -d '\r' < "$errors" | awk '{ sub(/^quenlow: /, ""); sub(/: .*/, ""); sub(/.*[\\\/]/, ""); print "error", $0 }'
)
diff -u <(LC_ALL=C sort expected.txt) <(LC_ALL=C sort <<< "$actual") && echo "$(wc -l < expected.txt) sizes and errors as on Linux"
