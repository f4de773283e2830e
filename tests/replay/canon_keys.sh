#!/usr/bin/env bash
# The canon typed twice: with the design's keys only, and with the edit step,
# the instrument values typed as hex keys and the quick save. Both must save
# the very same song file; the keys each took are counted and printed.
set -uo pipefail
replay=${1:?usage: canon_keys.sh VORBIX-REPLAY SCRIPT-FOLDER}
scripts=${2:?usage: canon_keys.sh VORBIX-REPLAY SCRIPT-FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A key line is one key; a typed line its characters and Enter.
keys() {
  awk '/^key / { n++ } /^type / { n += length($0) - 5 + 1 } END { print n }' "$1"
}
for name in canon_design_keys canon_edit_step; do
  mkdir "$work/$name"
  (cd "$work/$name" && "$replay" "$scripts/$name.script" >out.txt 2>err.txt) ||
    { echo "FAIL: $name.script: $(cat "$work/$name/err.txt")"; exit 1; }
  [ -s "$work/$name/canon.vbx" ] || { echo "FAIL: $name.script saved no canon.vbx"; exit 1; }
done
saves=$(grep -c '^saved canon.vbx' "$work/canon_edit_step/out.txt")
[ "$saves" -eq 4 ] || { echo "FAIL: the quick saves saved $saves times, not 4"; exit 1; }
cmp "$work/canon_design_keys/canon.vbx" "$work/canon_edit_step/canon.vbx" ||
  { echo "FAIL: the two ways of typing the canon saved different songs"; exit 1; }
before=$(keys "$scripts/canon_design_keys.script")
after=$(keys "$scripts/canon_edit_step.script")
echo "canon: $before keys with the design's keys, $after with the edit step, hex values and quick save;" \
  "the same $(stat -c %s "$work/canon_edit_step/canon.vbx")-byte song"
[ "$after" -lt "$before" ] || { echo "FAIL: the new keys took no fewer keys"; exit 1; }
echo PASS
