#!/usr/bin/env bash
# In a real X window under Xvfb, driven by xdotool as a musician types: 437
# (vibrato) in a cell, saved, the cell deleted, the song loaded again and saved
# under another name gives the same bytes; the texts page takes a title and an
# author, the window's title shows the title and vbxtool nsf writes both.
# Exit status 77 (skipped) only when Xvfb or xdotool is not installed.
set -uo pipefail

vorbix=${1:?usage: xvfb_song_texts_test.sh PATH-TO-VORBIX PATH-TO-VBXTOOL}
vbxtool=${2:?usage: xvfb_song_texts_test.sh PATH-TO-VORBIX PATH-TO-VBXTOOL}
. "$(dirname "$0")/../../scripts/xvfb_session.sh"
xvfbSkipWithoutTools
fail() {
  echo "FAIL: $*"
  cat "$work/out.txt" "$work/err.txt" 2>/dev/null | tail -20
  exit 1
}
xvfbOpen || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
cd "$work"
"$vorbix" >"$work/out.txt" 2>"$work/err.txt" &
editor=$!
window=$(timeout 20 xdotool search --sync --name '^Vorbix' | head -n1)
[ -n "$window" ] || fail "no window titled Vorbix appeared"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
sleep 0.5
press() { xdotool "$@"; sleep 0.3; }
ctrl() { press keydown Control_L; press key "$1"; press keyup Control_L; }
titled() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }

# Row 0's effect field, four fields right of the note: 4, 3, 7.
press key Right; press key Right; press key Right; press key Right
press type 4; press key Up; press key Right; press type 3; press key Up; press key Right
press type 7; press key Up
ctrl s; press type --delay 40 "vib.vbx"; press key Return
xvfbEventually test -s vib.vbx || fail "vib.vbx was not saved"
# The first form's code 0 with parameter 37, then the digit 4 in the CELX block.
[ "$(od -An -tx1 -j9 -N5 vib.vbx | tr -d ' \n')" = "0b00000037" ] ||
  fail "the first form's cell is not code 0 with 37: $(od -An -tx1 -N16 vib.vbx)"
[ "$(od -An -c -j779 -N9 vib.vbx | tr -d ' \n')" = "VBXE001CELX" ] ||
  fail "no extension with CELX after the first form: $(od -An -c -j779 -N12 vib.vbx)"
press key Left; press key Left; press key Left; press key Left; press key Left; press key Left
press key Delete
ctrl l; press type --delay 40 "vib.vbx"; press key Return
ctrl s; press key BackSpace; press type --delay 40 "again.vbx"; press key Return
xvfbEventually test -s again.vbx || fail "again.vbx was not saved"
cmp -s vib.vbx again.vbx || fail "the loaded song saved again differs: the 437 did not come back"

ctrl i
press key Return; press type --delay 40 "Vibrato Study"; press key Return
press key Down; press key Return; press type --delay 40 "A. Musician"; press key Return
press key Escape
xvfbEventually titled "Vorbix - again.vbx * - Vibrato Study - pattern" ||
  fail "window title: $(xdotool getwindowname "$window")"
ctrl s; press key Return
xvfbEventually titled "Vorbix - again.vbx - Vibrato Study - pattern" ||
  fail "window title after the quick save: $(xdotool getwindowname "$window")"
"$vbxtool" nsf again.vbx again.nsf 2>"$work/vbxtool.txt" || fail "vbxtool nsf: $(cat "$work/vbxtool.txt")"
[ "$(dd if=again.nsf bs=1 skip=14 count=13 2>/dev/null)" = "Vibrato Study" ] ||
  fail "the NSF's title field does not hold the song's title"
[ "$(dd if=again.nsf bs=1 skip=46 count=11 2>/dev/null)" = "A. Musician" ] ||
  fail "the NSF's artist field does not hold the song's author"
press key Escape; press key y
echo "PASS: 437 saved and loaded whole; title in the window and the NSF"
