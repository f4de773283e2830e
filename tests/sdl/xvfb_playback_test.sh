#!/usr/bin/env bash
# The song played inside the editor's window under Xvfb, with SDL's dummy
# sound driver, from real key events: F9 plays the demo song, follow moves the
# row shown, Scroll Lock and F12, F9 once more; Esc and Y while
# the song plays end the program. The editor's account of its sound stream at
# exit says the device got blocks, none of them found the stream dry, and
# the first sound came soon after the key. Exit status 77 (skipped) when
# Xvfb or xdotool is not installed, and after the other checks passed when
# ImageMagick's import is missing for the follow check.
set -uo pipefail

vorbix=${1:?usage: xvfb_playback_test.sh PATH-TO-VORBIX SONG}
song=${2:?usage: xvfb_playback_test.sh PATH-TO-VORBIX SONG}
. "$(dirname "$0")/../../scripts/xvfb_session.sh"
xvfbSkipWithoutTools
fail() {
  echo "FAIL: $*"
  cat "$work/stderr" 2>/dev/null | tail -5
  exit 1
}
xvfbOpen || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy VORBIX_SOUND_STATS=1

cd "$work"
cp "$song" song.vbx
"$vorbix" song.vbx </dev/null >/dev/null 2>"$work/stderr" &
editor=$!
window=$(timeout 20 xdotool search --sync --name '^Vorbix' | head -n1)
[ -n "$window" ] || fail "no window titled Vorbix appeared"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
sleep 0.5

# Reading the row shown from the window's pixels would need the font; the
# pattern area's picture changing is enough to see it follow (where
# ImageMagick's import is there to take it).
shot() { import -window "$window" -crop 440x330+0+320 "$work/$1.ppm" 2>/dev/null; }
have_import=1
command -v import >/dev/null || have_import=0
press() {
  xdotool key "$@"
  sleep 0.3
}
press F9
sleep 1
if [ "$have_import" = 1 ]; then
  shot a; sleep 0.7; shot b
  cmp -s "$work/a.ppm" "$work/b.ppm" && fail "the pattern view does not follow the song"
fi
press Scroll_Lock
press F12
press F9
sleep 0.5
press Escape   # the exit prompt, while the song plays
press y
press space    # ends the closing page's wait
for _ in $(seq 100); do
  kill -0 "$editor" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$editor" 2>/dev/null && fail "the editor did not end after Esc, Y while playing"
wait "$editor"
status=$?
editor=""
[ "$status" -eq 0 ] || fail "exit status $status"

report=$(grep 'sound stream' "$work/stderr") || fail "no account of the sound stream"
echo "$report"
blocks=$(sed -n 's/.*stream: \([0-9]*\) device blocks.*/\1/p' <<<"$report")
dry=$(sed -n 's/.*blocks, \([0-9]*\) found it dry.*/\1/p' <<<"$report")
first=$(sed -n 's/.*block, \([0-9.-]*\) ms from.*/\1/p' <<<"$report")
[ "${blocks:-0}" -gt 40 ] || fail "the device got only ${blocks:-no} blocks of the song"
[ "${dry:-1}" -eq 0 ] || fail "$dry device blocks found the stream dry"
awk -v t="${first:--1}" 'BEGIN { exit !(t >= 0 && t < 100) }' || fail "first sound ${first} ms after F9"
if [ "$have_import" = 0 ]; then
  echo "skipped: the follow check needs ImageMagick's import (scripts/install-deps.sh installs it);" \
    "F9, F12, Esc and Y while playing passed, no dry block"
  exit 77
fi
echo "PASS: F9 plays in the window, follow, F12, Esc and Y while playing; no dry block"
