#!/usr/bin/env bash
# The editor's memory in its window under Xvfb, driven by real key events
# (xdotool): the peak resident size (VmHWM, what `time -v` calls the maximum
# resident set size) of `vorbix` after COUNT cursor moves, COUNT typed notes
# (each heard through the emulated NES), COUNT notes typed over the four
# channels (Tab after each) and COUNT notes typed while the pattern loops
# (F10), once with the sound the system offers and once with SDL's dummy
# driver (a machine without a sound card). Prints a table: the peak after
# start-up, the peak at the end, and the growth per key over the start-up.
#
# The first typed note loads the emulator core and its image (about 9 MB);
# every later one must add next to nothing. A sanitizer build's peak also
# holds the memory it keeps back from reuse after a free (its quarantine,
# 256 MB by default): measure an ordinary build, or run with
# ASAN_OPTIONS=quarantine_size_mb=0.
#
# usage: bench/window_memory.sh [BUILD-FOLDER] [COUNT]   (default: build 300)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
count=${2:-300}
gap=0.03
. "$(dirname "$0")/../scripts/xvfb_session.sh"
xvfbEditorSession window_memory "$build"
cd "$work"
cp "$build/playvbx.prg" .

notes=(z x c v b n m)
peakOf() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

# One editor: KIND is moves, notes, channels or loop; AUDIO the SDL driver
# ("" for the system's). Prints "start-peak end-peak" in kB.
measure() {
  local kind=$1 audio=$2 window start end i
  if [ -n "$audio" ]; then
    SDL_AUDIODRIVER=$audio "$build/vorbix" </dev/null >/dev/null 2>&1 &
  else
    (unset SDL_AUDIODRIVER; exec "$build/vorbix" </dev/null >/dev/null 2>&1) &
  fi
  editor=$!
  window=$(timeout 20 xdotool search --sync --name '^Vorbix' | head -n1)
  [ -n "$window" ] || { echo "window_memory: no window appeared" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
  sleep 1
  xdotool key F3
  [ "$kind" = loop ] && xdotool key F10
  sleep 0.5
  start=$(peakOf "$editor")
  for ((i = 0; i < count; i++)); do
    case $kind in
      moves) xdotool key Down ;;
      notes | loop) xdotool key "${notes[i % 7]}" ;;
      channels) xdotool key "${notes[i % 7]}" Tab ;;
    esac
    sleep "$gap"
  done
  sleep 1  # the last note sounds out
  end=$(peakOf "$editor")
  kill "$editor"
  wait "$editor" 2>/dev/null || true
  editor=""
  echo "$start $end"
}

printf '%-44s %12s %10s %12s\n' "window, $count keys" "start kB" "peak kB" "kB per key"
for audio in "" dummy; do
  sound=${audio:-system sound}
  for kind in moves notes channels loop; do
    case $kind in
      moves) label="cursor moves" ;;
      notes) label="typed notes" ;;
      channels) label="typed notes, four channels" ;;
      loop) label="typed notes, pattern looping" ;;
    esac
    read -r start end < <(measure "$kind" "$audio")
    awk -v l="$label ($sound)" -v s="$start" -v e="$end" -v k="$count" 'BEGIN {
      printf "%-44s %12d %10d %12.2f\n", l, s, e, (e - s) / k }'
  done
done
