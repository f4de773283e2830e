#!/usr/bin/env bash
# From a key to its first sound at a real sound server: a private PulseAudio
# server with one null sink, the editor in a window under Xvfb, the key sent
# with XTest and the sink's monitor read by K2S (a program that times the
# first non-silent sample after the key, keeping the sink rendering 5 ms
# blocks as a sound card would). Times a typed note and F9 in the editor,
# then, when Schism Tracker is installed, a note and F5 there in the same
# run (a one-note module of a square wave). With SESSION=N it also plays
# for N seconds with notes typed and order list entries added, and prints
# the editor's account of its sound stream (dry blocks).
#
# usage: bench/key_to_sound.sh K2S [BUILD-FOLDER] [TRIALS]
#   (Debian: pulseaudio xvfb xdotool; K2S built with libx11-dev libxtst-dev libpulse-dev)
set -u
k2s=$(realpath "$1")
build=$(cd "${2:-build}" && pwd)
trials=${3:-20}
for tool in pulseaudio Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "key_to_sound: $tool is not installed"; exit 1; }
done
. "$(dirname "$0")/../scripts/xvfb_session.sh"
xvfbOpen || { echo "key_to_sound: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
mkdir -p "$work/run/pulse"
cat >"$work/pa.pa" <<PA
load-module module-null-sink sink_name=nullsink rate=48000 channels=2
set-default-sink nullsink
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/run/pulse/native
PA
XDG_RUNTIME_DIR="$work/run" pulseaudio -n -F "$work/pa.pa" --exit-idle-time=-1 --daemonize=no \
  >"$work/pa.log" 2>&1 &
server=$!
export PULSE_SERVER="unix:$work/run/pulse/native" XDG_RUNTIME_DIR="$work/run"
trap 'kill "$server" 2>/dev/null; xvfbCleanup' EXIT
sleep 1
cd "$work"
cp "$build/playvbx.prg" .
key() { xdotool key --delay 30 "$@"; }
focus() {
  local window
  window=$(timeout 20 xdotool search --sync --pid "$1" 2>/dev/null | tail -n1)
  [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 1
}

VORBIX_SOUND_STATS=1 "$build/vorbix" >/dev/null 2>"$work/vorbix.err" &
editor=$!
focus "$editor"
key F3
sleep 0.5
echo "vorbix, a typed note:"; "$k2s" "$trials" 300 z | tail -n1
echo "vorbix, F9:"; "$k2s" "$trials" 400 F9 F12 | tail -n1
if [ "${SESSION:-0}" -gt 0 ]; then
  notes=(z x c v b n m q w e r t y u)
  key F9
  end=$(($(date +%s) + SESSION))
  i=0
  while [ "$(date +%s)" -lt "$end" ]; do
    key "${notes[$((i % 14))]}"
    i=$((i + 1))
    if [ $((i % 10)) -eq 5 ]; then key grave grave Insert Right grave; fi
    sleep 0.2
  done
  echo "vorbix, $SESSION s of playing with $i notes typed:"
  key Escape y
  sleep 1
  key space
  for _ in $(seq 50); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
  grep 'sound stream' "$work/vorbix.err"
fi
kill "$editor" 2>/dev/null
wait "$editor" 2>/dev/null
editor=""

if command -v schismtracker >/dev/null; then
  # One pattern, a C-5 of sample 1 on its first row; the sample is a
  # square wave, not looped.
  python3 - <<'PY'
import struct
length = 4000
sample = b'square'.ljust(22, b'\0') + struct.pack('>HBBHH', length // 2, 0, 64, 0, 1)
others = (b'\0' * 22 + struct.pack('>HBBHH', 0, 0, 0, 0, 1)) * 30
pattern = bytearray(64 * 4 * 4)
pattern[0:4] = bytes([428 >> 8, 428 & 0xFF, 0x10, 0])
wave = bytes(([100] * 16 + [156] * 16) * (length // 32))
open('square.mod', 'wb').write(b'k2s'.ljust(20, b'\0') + sample + others + bytes([1, 127]) +
                               bytes(128) + b'M.K.' + bytes(pattern) + wave)
PY
  SDL_AUDIODRIVER=pulseaudio schismtracker square.mod >/dev/null 2>&1 &
  editor=$!
  sleep 2
  focus "$editor"
  key F2
  sleep 0.5
  echo "Schism Tracker, a typed note:"; "$k2s" "$trials" 300 z | tail -n1
  echo "Schism Tracker, F5:"; "$k2s" "$trials" 400 F5 F8 | tail -n1
fi
