#!/usr/bin/env bash
# The editor's memory over a long session, through the replay program (its
# emulated NES plays as in the window, the sound rendered frame by frame):
# the peak resident size of a replay that only starts and ends, of 10,000
# cursor moves, of 10,000 typed notes (each heard through the NES), of
# 10,000 edits while the song plays, and of a stressed 5-minute session (F9,
# 50 edits a second, F12, typed notes, again and again). Prints a table: the
# peak, its growth over the start, the growth per key, and the wall time of
# the replay. bench/window_memory.sh measures the window itself.
#
# A sanitizer build's peak also holds the memory it keeps back from reuse
# after a free (its quarantine, 256 MB by default), which grows with every
# buffer a key allocates and frees: measure an ordinary build, or run with
# ASAN_OPTIONS=quarantine_size_mb=0 to see what is kept.
#
# usage: bench/session_memory.sh [BUILD-FOLDER] [COUNT]
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
count=${2:-10000}
replay="$build/vorbix-replay"
[ -x "$replay" ] || { echo "session_memory: no $replay; build first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$build/playvbx.prg" .

notes=(Z X C V B N M)

# A replay that starts the editor and ends it.
printf 'wait 5\n' >start.script

# Cursor moves, one every two frames: the same keys' worth of work without
# an edit or a sound, to set the notes against.
{
  printf 'key F3\n'
  for ((i = 0; i < count; i++)); do
    printf 'key Down\nwait 1\n'
  done
} >moves.script

# Typed notes, each heard through the NES, one every two frames.
{
  printf 'key F3\n'
  for ((i = 0; i < count; i++)); do
    printf 'key %s\nwait 1\n' "${notes[i % 7]}"
  done
} >notes.script

# Edits while the song plays: seven notes over 64 rows, so that every key
# changes its cell.
{
  printf 'key F3\nkey F9\nwait 10\n'
  for ((i = 0; i < count; i++)); do
    printf 'key %s\n' "${notes[i % 7]}"
  done
  printf 'wait 10\nkey F12\n'
} >edits.script

# Five minutes at 70 frames a second: in every 10 s, F9, 400 edits at 50 a
# second, F12, 20 notes typed and heard, and the order list lengthened.
{
  printf 'key F3\n'
  for ((block = 0; block < 30; block++)); do
    printf 'key F9\n'
    for ((i = 0; i < 400; i++)); do
      printf 'key %s\n' "${notes[i % 7]}"
      if ((i % 2 == 0)); then printf 'wait 1\n'; fi
    done
    printf 'key F12\n'
    for ((i = 0; i < 20; i++)); do
      printf 'key %s\nwait 4\n' "${notes[(i + block) % 7]}"
    done
  done
} >stressed.script

peak() {  # SCRIPT -> "peak-kB seconds"
  /usr/bin/time -o "$work/time" -f '%M %e' "$replay" "$1" >/dev/null 2>&1 || true
  tail -n1 "$work/time"
}

read -r base baseSeconds < <(peak start.script)
printf '%-34s %10s %10s %12s %8s\n' "replay" "peak kB" "growth kB" "kB per key" "seconds"
printf '%-34s %10d %10s %12s %8s\n' "start and end" "$base" "-" "-" "$baseSeconds"
row() {
  local label=$1 script=$2 keys=$3 kb seconds
  read -r kb seconds < <(peak "$script")
  awk -v l="$label" -v kb="$kb" -v b="$base" -v k="$keys" -v s="$seconds" 'BEGIN {
    printf "%-34s %10d %10d %12.2f %8s\n", l, kb, kb - b, (kb - b) / k, s }'
}
row "$count cursor moves" moves.script "$count"
row "$count typed notes" notes.script "$count"
row "$count edits while playing" edits.script "$count"
row "5-minute stressed session" stressed.script 12600
