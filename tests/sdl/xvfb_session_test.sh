#!/usr/bin/env bash
# The editor in a real X window under Xvfb, driven by real key events
# (xdotool): F11 there and back, a failed save shows "Apa!", then Esc and Y end the program, which
# leaves the closing page on its terminal; then closing the window twice. Exit status 77 (skipped) only when
# Xvfb or xdotool is not installed.
set -uo pipefail

vorbix=${1:?usage: xvfb_session_test.sh PATH-TO-VORBIX}
. "$(dirname "$0")/../../scripts/xvfb_session.sh"
xvfbSkipWithoutTools script
fail() {
  echo "FAIL: $*"
  echo "--- what the editor printed:"
  cat -v "$work/typescript" 2>/dev/null | tail -20
  exit 1
}
xvfbOpen || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

# A terminal for the editor's standard output, so it prints the closing page.
cd "$work"
script -qfec "$vorbix" "$work/typescript" </dev/null >/dev/null 2>"$work/stderr" &
editor=$!

window=$(timeout 20 xdotool search --sync --name '^Vorbix' | head -n1)
[ -n "$window" ] || fail "no window titled Vorbix appeared"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
sleep 0.5
xdotool getwindowgeometry "$window" | grep -q 'Geometry: 1440x800' ||
  fail "the window did not open at 1440x800 on a 1600x900 screen"

press() {
  xdotool "$@"
  sleep 0.3
}
press key F8
# A typed note: the title marks it unsaved and the recovery copy holds it;
# Ctrl + Z takes it back, and with it the mark and the copy.
# A busy machine may take a while: each is given up to 5 s.
titled() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }
placed() { xdotool getwindowgeometry "$window" | tr '\n' ' ' | grep -q "$1"; }
copy="$XDG_STATE_HOME/vorbix/recovery.vbx"
press key z
xvfbEventually titled "Vorbix - (no file name) * - pattern" ||
  fail "title after a note: $(xdotool getwindowname "$window")"
xvfbEventually test -s "$copy" || fail "no recovery copy of the unsaved note"
press key ctrl+z
xvfbEventually titled "Vorbix - (no file name) - pattern" ||
  fail "title after undo: $(xdotool getwindowname "$window")"
xvfbEventually test ! -e "$copy" || fail "the recovery copy stayed with nothing unsaved"
# F11 without a window manager: the window itself takes the whole screen,
# and gives it back at its own size and place.
press key F11
xvfbEventually placed 'Position: 0,0 .*Geometry: 1600x900' ||
  fail "F11 did not give the window the whole screen: $(xdotool getwindowgeometry "$window")"
press key F11
xvfbEventually placed 'Geometry: 1440x800' ||
  fail "a second F11 did not give the window back at 1440x800"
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
echo "PASS: window, keys, title, undo, recovery copy, file prompt, Apa!, exit prompt and closing page"

# Closing the window as a window manager asks it to (WM_DELETE_WINDOW): the
# first close raises the exit prompt, the second answers it.
if ! command -v python3 >/dev/null 2>&1; then
  echo "skipped: closing the window needs python3 (scripts/install-deps.sh installs it)"
  exit 77
fi
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
display = x.XOpenDisplay(None)
event = XEvent()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
# A round trip before the helper goes: on a busy machine a close sent by a
# helper that left at once was now and then never delivered.
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XSync(display, 0)
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XCloseDisplay(display)
PY
}
rm -f "$work/typescript"
script -qfec "$vorbix" "$work/typescript" </dev/null >/dev/null 2>"$work/stderr" &
editor=$!
window=$(timeout 20 xdotool search --sync --name '^Vorbix' | head -n1)
[ -n "$window" ] || fail "no window titled Vorbix appeared the second time"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
sleep 0.5
close_window "$window"
sleep 0.5
kill -0 "$editor" 2>/dev/null || fail "the first close ended the editor without the exit prompt"
close_window "$window"
sleep 0.5
xdotool key space  # ends the closing page's wait
for _ in $(seq 100); do
  kill -0 "$editor" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$editor" 2>/dev/null && fail "the second close did not end the editor"
wait "$editor"
status=$?
editor=""
[ "$status" -eq 0 ] || fail "exit status $status after closing"
grep -q 'thanks for making music' "$work/typescript" || fail "no closing page after closing the window"
echo "PASS: closing the window raises the exit prompt, closing again answers Y"
exit 0
