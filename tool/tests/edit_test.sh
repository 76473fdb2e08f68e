#!/usr/bin/env bash
# quenlow edit under wine in Xvfb: the rule list dialog opens on the file's
# rules, and closing it saves them. "_bEnable=2" in the file comes back as
# "_bEnable=1" only if the save ran.
set -euo pipefail
wine=$1 program=$2 rules=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed 's/^_bEnable=1/_bEnable=2/' "$rules" > "$work/rules.ini"

"$wine" "$program" edit "$work/rules.ini" &
editor=$!
# The window found first can be gone by the time a key is sent to it (wine
# may replace it while the dialog starts), so find it again until the dialog
# has closed.
opened=
for _ in $(seq 120); do
  kill -0 $editor 2>/dev/null || break
  window=$(xdotool search --name 'quenlow\.dll' 2>/dev/null | head -n 1) || window=
  if [ -n "$window" ]; then
    opened=1
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" Escape 2>/dev/null || true
  fi
  sleep 0.5
done
if kill -0 $editor 2>/dev/null; then
  [ -n "$opened" ] && echo "the dialog did not close on Escape" >&2 || echo "the rule list dialog did not open" >&2
  kill $editor
  exit 1
fi
wait $editor

if grep -q '^_bEnable=2' "$work/rules.ini" || ! cmp -s "$work/rules.ini" "$rules"; then
  echo "closing the dialog did not save the rules as they were" >&2
  diff "$rules" "$work/rules.ini" >&2 || true
  exit 1
fi
echo "edit saved the rules on closing"
