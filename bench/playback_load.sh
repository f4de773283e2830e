#!/usr/bin/env bash
# The editor's load idle and while it plays the song inside the editor, in
# its 1440x800 window under Xvfb with SDL's dummy sound driver:
#   - CPU of `vorbix` as % of one core (goals: idle <= 0.7 %, playing <= 5 %);
#   - wake-ups a second over all its threads, from the voluntary context
#     switches in /proc/PID/task/*/status (goal idle: <= 80), and per thread;
#   - recvmsg calls a second on the X socket, counted by strace when it is
#     there (one drain of the event queue per frame: about 70 a second);
# then a session of SESSION seconds (default 60) of playing while 100 notes
# are typed and 10 order list edits made, and the editor's own account of
# its sound stream at exit: the device blocks that found the stream dry
# (goal 0) and the time from F9's key event to the first sound handed to the
# device.
#
# usage: bench/playback_load.sh [BUILD-FOLDER] [SESSION-SECONDS]
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
session=${2:-60}
seconds=10
. "$(dirname "$0")/../scripts/xvfb_session.sh"
xvfbEditorSession playback_load "$build"

cputicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'; }
perthread() {
  for t in /proc/"$1"/task/*; do
    printf '%s:%s %s\n' "${t##*/}" "$(cat "$t/comm")" "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")"
  done
}

# One measurement of `seconds` s, labelled $1; then, where strace is there,
# a second one of the recvmsg calls (the tracing itself would add wake-ups
# and CPU to the first).
measure() {
  local label=$1 hz e0 e1 s0 s1 t0 t1
  hz=$(getconf CLK_TCK)
  perthread "$editor" | sort >"$work/threads0"
  e0=$(cputicks "$editor"); s0=$(switches "$editor"); t0=$(date +%s.%N)
  sleep "$seconds"
  e1=$(cputicks "$editor"); s1=$(switches "$editor"); t1=$(date +%s.%N)
  perthread "$editor" | sort >"$work/threads1"
  awk -v e=$((e1 - e0)) -v s=$((s1 - s0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v l="$label" 'BEGIN {
    wall = t1 - t0
    printf "%s over %.1f s: CPU %.2f %% of one core, %.0f wake-ups/s\n", l, wall, 100 * e / hz / wall, s / wall
  }'
  join "$work/threads0" "$work/threads1" | awk -v w="$seconds" '{ printf "    thread %-22s %6.1f wake-ups/s\n", $1, ($3 - $2) / w }'
  if command -v strace >/dev/null; then
    timeout -s INT "$seconds" strace -f -c -e trace=recvmsg -p "$editor" -o "$work/strace" 2>/dev/null || true
    awk -v w="$seconds" '$NF == "recvmsg" { printf "    %.0f recvmsg calls/s\n", $4 / w }' "$work/strace"
    rm -f "$work/strace"
  fi
}

cd "$work"
SDL_AUDIODRIVER=dummy VORBIX_SOUND_STATS=1 "$build/vorbix" >/dev/null 2>"$work/stderr" </dev/null &
editor=$!
window=$(timeout 20 xdotool search --sync --name '^Vorbix' | head -n1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 2  # past start-up

measure "idle"

# A held instrument (the grave accent key, read as the key left of Z, into the instrument editor and back),
# a melody in channel 0, then F9.
key() { xdotool key --delay 30 "$@"; }
key grave Right Right Down Right Down Right Down
for _ in $(seq 15); do key Right; done
key grave grave F3 Home
for n in z c b q n m x v; do key "$n"; done
key Home F9
sleep 1
measure "playing"

# The session: notes typed on the rows as they come by, order list edits.
notes=(z x c v b n m q w e r t y u)
typed=0 edits=0
end=$(($(date +%s) + session))
while [ "$(date +%s)" -lt "$end" ]; do
  if [ "$typed" -lt 100 ]; then
    key "${notes[$((typed % ${#notes[@]}))]}"
    typed=$((typed + 1))
  fi
  if [ $((typed % 10)) -eq 5 ] && [ "$edits" -lt 10 ]; then
    key grave grave Insert Right grave  # to the order list, an entry added, back
    edits=$((edits + 1))
  fi
  sleep "$(awk -v s="$session" 'BEGIN { printf "%.2f", s / 110 }')"
done
echo "session: ${session} s of playing, $typed notes typed, $edits order list edits"
key Escape y
for _ in $(seq 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
wait "$editor" 2>/dev/null || true
editor=""
grep 'sound stream' "$work/stderr" || echo "playback_load: the editor gave no account of its sound stream"
