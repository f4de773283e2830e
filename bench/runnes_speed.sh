#!/usr/bin/env bash
# How fast `runnes --wav` renders, beside the emulator core alone in a bare
# retro_run loop (runnes_bare) in the same run, and how long runnes takes from
# its start to the first retro_run.
#
#   bench/runnes_speed.sh [BUILD_DIR] [IMAGE.nes]
#
# BUILD_DIR defaults to ./build and must hold runnes and runnes_bare. Without
# an image, the test cartridge tests/runnes/tones.s is assembled (ca65/ld65).
# Each speed is the best of ROUNDS interleaved 60 s renders, so that other
# work on the machine disturbs both sides alike. Goals: runnes at least 95 %
# of the bare core, start-up under 100 ms.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
image=${2:-}
render_seconds=${RENDER_SECONDS:-60}
rounds=${ROUNDS:-5}
startups=${STARTUPS:-15}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "$image" ]; then
  ca65 "$here/tests/runnes/tones.s" -o "$work/tones.o"
  ld65 -C "$here/tests/runnes/tones.cfg" "$work/tones.o" -o "$work/tones.nes"
  image=$work/tones.nes
fi

now_ns() { date +%s%N; }

# The two programs print "... rendered S s in T s (X x real time)".
render_time() { sed -n 's/.* in \([0-9.]*\) s (.*/\1/p'; }
first_run_ms() { sed -n 's/.*first retro_run \([0-9.]*\) ms.*/\1/p'; }

best_bare= best_runnes= best_bare_wall= best_runnes_wall=
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }

for round in $(seq "$rounds"); do
  t0=$(now_ns)
  bare=$("$build/runnes_bare" --seconds "$render_seconds" "$image")
  t1=$(now_ns)
  full=$(RUNNES_STATS=1 "$build/runnes" --wav "$work/out.wav" --seconds "$render_seconds" "$image" 2>&1)
  t2=$(now_ns)
  best_bare=$(min "$best_bare" "$(echo "$bare" | render_time)")
  best_runnes=$(min "$best_runnes" "$(echo "$full" | render_time)")
  best_bare_wall=$(min "$best_bare_wall" "$(awk -v n=$((t1 - t0)) 'BEGIN { print n / 1e9 }')")
  best_runnes_wall=$(min "$best_runnes_wall" "$(awk -v n=$((t2 - t1)) 'BEGIN { print n / 1e9 }')")
done

wav_bytes=$(stat -c %s "$work/out.wav")

startup_ms=() startup_wall_ms=() window_ms=()
for i in $(seq "$startups"); do
  t0=$(now_ns)
  line=$(RUNNES_STATS=1 "$build/runnes" --wav "$work/short.wav" --seconds 0.0167 "$image" 2>&1)
  t1=$(now_ns)
  startup_ms+=("$(echo "$line" | first_run_ms)")
  startup_wall_ms+=("$(awk -v n=$((t1 - t0)) 'BEGIN { print n / 1e6 }')")
  line=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy RUNNES_TEST_EXIT=esc:0 RUNNES_STATS=1 \
         "$build/runnes" "$image" 2>&1)
  window_ms+=("$(echo "$line" | first_run_ms)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

awk -v s="$render_seconds" -v rounds="$rounds" -v bare="$best_bare" -v full="$best_runnes" \
    -v bw="$best_bare_wall" -v fw="$best_runnes_wall" -v bytes="$wav_bytes" \
    -v st="$(median "${startup_ms[@]}")" -v sw="$(median "${startup_wall_ms[@]}")" \
    -v win="$(median "${window_ms[@]}")" -v n="$startups" 'BEGIN {
  printf "runnes --wav, %g s of sound, best of %d (WAV of %d bytes):\n", s, rounds, bytes
  printf "  bare retro_run loop   %7.3f s  %6.1f x real time\n", bare, s / bare
  printf "  runnes --wav loop     %7.3f s  %6.1f x real time  = %5.1f %% of bare (goal >= 95 %%)\n", full, s / full, 100 * bare / full
  printf "  whole commands        %7.3f s vs %.3f s          = %5.1f %% of bare\n", fw, bw, 100 * bw / fw
  printf "start-up to the first retro_run, median of %d:\n", n
  printf "  runnes --wav          %7.1f ms (whole 1-frame command %.1f ms; goal < 100 ms)\n", st, sw
  printf "  window, dummy drivers %7.1f ms\n", win
}'
