#!/usr/bin/env bash
# The editor in a real X window under Xvfb, driven by real key events
# (xdotool): a failed save shows "Apa!", then Esc and Y end the program, which
# leaves the closing page on its terminal. Exit status 77 (skipped) only when
# Xvfb or xdotool is not installed.
set -uo pipefail

vorbix=${1:?usage: xvfb_session_test.sh PATH-TO-VORBIX}
for tool in Xvfb xdotool script; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb=""
editor=""
cleanup() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- what the editor printed:"
  cat -v "$work/typescript" 2>/dev/null | tail -20
  exit 1
}

# Xvfb picks a free display itself and tells its number on fd 3.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

# A terminal for the editor's standard output, so it prints the closing page.
cd "$work"
script -qfec "$vorbix" "$work/typescript" </dev/null >/dev/null 2>"$work/stderr" &
editor=$!

window=$(timeout 20 xdotool search --sync --name '^Vorbix$' | head -n1)
[ -n "$window" ] || fail "no window titled Vorbix appeared"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
sleep 0.5

press() {
  xdotool "$@"
  sleep 0.3
}
press key F8
# Left Ctrl + S: the save prompt. Ctrl is held while the loop takes S.
press keydown Control_L
press key s
press keyup Control_L
press type --delay 40 "no/such/dir/song.vbx"
press key Return
press key space          # the key awaited after "Apa!"
press key Escape         # the exit prompt
press key y
press key space          # ends the closing page's wait

for _ in $(seq 100); do
  kill -0 "$editor" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$editor" 2>/dev/null; then
  fail "the editor did not end after Esc, Y"
fi
wait "$editor"
status=$?
editor=""
[ "$status" -eq 0 ] || fail "exit status $status; stderr: $(cat "$work/stderr")"
grep -q 'Apa!' "$work/typescript" || fail "the failed save printed no Apa!"
grep -q 'thanks for making music' "$work/typescript" || fail "the closing page was not printed"
[ -e "$work/temp.vbx" ] && fail "a play command ran"
echo "PASS: window, keys, file prompt, Apa!, exit prompt and closing page"
exit 0
