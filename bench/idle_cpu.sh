#!/usr/bin/env bash
# Idle CPU of the editor in its 1440x800 window under Xvfb: the share of one
# core that `vorbix` uses over 10 s on its main screen with no key pressed
# (goal: at most 2 %). Then the key-to-frame time of the same window code.
#
# usage: bench/idle_cpu.sh [BUILD-FOLDER]   (default: build)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
seconds=10
. "$(dirname "$0")/../scripts/xvfb_session.sh"
xvfbEditorSession idle_cpu "$build"

# CPU time of a process (user + system) in clock ticks.
cputicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

cd "$work"
"$build/vorbix" >/dev/null 2>&1 </dev/null &
editor=$!
timeout 20 xdotool search --sync --name '^Vorbix' >/dev/null
sleep 2  # past start-up

hz=$(getconf CLK_TCK)
e0=$(cputicks "$editor"); x0=$(cputicks "$xvfb"); t0=$(date +%s.%N)
sleep "$seconds"
e1=$(cputicks "$editor"); x1=$(cputicks "$xvfb"); t1=$(date +%s.%N)
awk -v e=$((e1 - e0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN {
  wall = t1 - t0
  printf "idle CPU over %.1f s: vorbix %.2f %% of one core (goal <= 2 %%), Xvfb %.2f %%\n",
         wall, 100 * e / hz / wall, 100 * x / hz / wall
}'

kill "$editor"; wait "$editor" 2>/dev/null || true; editor=""
if [ -x "$build/vorbix-key-latency" ]; then
  "$build/vorbix-key-latency" 200
fi
