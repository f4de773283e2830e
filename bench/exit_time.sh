#!/usr/bin/env bash
# How long leaving takes: the editor in its window under Xvfb, a note typed
# and played (F9), then Esc, Y, and a key on the closing page. Prints the time
# from that key to the window's end and to the process's end, each run and
# the worst, with the sound the system offers and with SDL's dummy driver;
# then the headless run of the same keys (vorbix-replay, start to end).
#
# usage: bench/exit_time.sh [BUILD-FOLDER] [RUNS]   (default: build 5)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
. "$(dirname "$0")/../scripts/xvfb_session.sh"
xvfbEditorSession exit_time "$build"
cd "$work"

now() { date +%s.%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", 1000 * (b - a) }'; }

# One run: prints "WINDOW-MS PROCESS-MS".
one_run() {
  "$build/vorbix" >/dev/null 2>&1 </dev/null &
  editor=$!
  local window
  window=$(timeout 20 xdotool search --sync --name '^Vorbix' | head -n1)
  xdotool windowfocus --sync "$window"
  sleep 0.5
  for key in z x c F9; do xdotool key "$key"; sleep 0.2; done
  sleep 0.5
  xdotool key Escape; sleep 0.3
  xdotool key y; sleep 0.5  # the closing page
  local t0 t1="" t2
  t0=$(now)
  xdotool key space
  while kill -0 "$editor" 2>/dev/null && [ "$(awk '{ print $3 }' "/proc/$editor/stat" 2>/dev/null)" != Z ]; do
    if [ -z "$t1" ] && ! xdotool search --name '^Vorbix' >/dev/null 2>&1; then
      t1=$(now)
    fi
    sleep 0.002
  done
  t2=$(now)
  [ -n "$t1" ] || t1=$t2
  wait "$editor" 2>/dev/null || true
  editor=""
  echo "$(ms "$t0" "$t1") $(ms "$t0" "$t2")"
}

report() {
  local label=$1; shift
  local windows="" processes=""
  for _ in $(seq "$runs"); do
    read -r w p < <(env "$@" bash -c "$(declare -f one_run now ms); build='$build' editor=''; one_run")
    windows="$windows $w"; processes="$processes $p"
  done
  awk -v label="$label" -v w="$windows" -v p="$processes" 'BEGIN {
    n = split(w, ws, " "); split(p, ps, " "); wmax = 0; pmax = 0
    for (i = 1; i <= n; i++) { if (ws[i] + 0 > wmax) wmax = ws[i]; if (ps[i] + 0 > pmax) pmax = ps[i] }
    printf "exit after the closing page'"'"'s key, %s: window gone in%s ms (worst %d), process ended in%s ms (worst %d)\n",
           label, w, wmax, p, pmax
  }'
}

report "sound as the system offers it" -u SDL_AUDIODRIVER
report "SDL_AUDIODRIVER=dummy" SDL_AUDIODRIVER=dummy

if [ -x "$build/vorbix-replay" ]; then
  printf 'key Z\nkey X\nkey F9\nwait 20\nkey Esc\nkey Y\nkey Space\n' >"$work/leave.txt"
  t0=$(now)
  for _ in $(seq "$runs"); do "$build/vorbix-replay" "$work/leave.txt" >/dev/null; done
  t1=$(now)
  echo "headless vorbix-replay of the same keys, start to end: $(awk -v a="$t0" -v b="$t1" -v n="$runs" 'BEGIN { printf "%.0f", 1000 * (b - a) / n }') ms a run"
fi
