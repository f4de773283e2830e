#!/usr/bin/env bash
# What the editor says at start about a recovery copy left behind, and
# `vorbix --recover`, without a window system (each run then ends at the window).
set -u
vorbix=${1:?usage: recovery_start_test.sh PATH-TO-VORBIX SONG.vbx}
song=${2:?usage: recovery_start_test.sh PATH-TO-VORBIX SONG.vbx}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"
copy="$XDG_STATE_HOME/vorbix/recovery.vbx"
fail() { echo "FAIL: $*"; printf '%s\n' "$err"; exit 1; }
run() {
  err=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
        timeout 20 "$vorbix" "$@" 2>&1 >/dev/null </dev/null)
  status=$?
}

run
[ "$status" -eq 1 ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "a clean start said more than the window's line"
[ -d "$XDG_STATE_HOME/vorbix" ] || fail "no state directory made"

run --recover
[ "$status" -eq 1 ] && [ "$err" = "vorbix: there is no recovery copy to open" ] || fail "--recover without a copy"

cp "$song" "$copy"
run
printf '%s\n' "$err" | grep -qF "vorbix: unsaved work of an earlier session is in $copy; \`vorbix --recover\` opens it" \
  || fail "no line about the copy left behind"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 2 ] || fail "more than one line about the copy"
cmp -s "$song" "$copy" || fail "the copy left behind was touched"

printf '/songs/tune.vbx' >"$copy.name"
run
printf '%s\n' "$err" | grep -qF "vorbix: unsaved work on /songs/tune.vbx of an earlier session is in $copy;" \
  || fail "the line does not name the song the work belongs to"

run --recover
printf '%s\n' "$err" | grep -q '^vorbix: cannot open a window' || fail "--recover with a good copy did not go on to the window"
cmp -s "$song" "$copy" || fail "the copy went before the song was back in the editor"

printf 'VBX\020\006' >"$copy"
run --recover
[ "$status" -eq 1 ] && [ "$err" = "vorbix: the recovery copy $copy is damaged (it ends within its 8-byte header (5 bytes)); skipped
vorbix: there is no recovery copy to open" ] || fail "a damaged copy"
[ -s "$copy" ] || fail "the damaged copy was removed"

run --bogus
[ "$status" -eq 2 ] && [ "$err" = "vorbix: unknown option --bogus (try vorbix --help)" ] || fail "an unknown option"
echo "PASS"
