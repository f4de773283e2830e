# Sourced by the scripts that run the editor in a real X window: a private
# work folder (with the editor's recovery copies inside it), an Xvfb on a
# display it picks itself, and a cleanup that ends the editor and the X
# server however the script ends.
#
#   xvfbOpen          after it: $work, $XDG_STATE_HOME, $DISPLAY, $xvfb; set
#                     `editor` to the editor's PID so the cleanup ends it too.
#                     Returns 1 (with the server's words in $work/xvfb.log)
#                     when Xvfb does not start within 10 s.
#   xvfbMissingTool TOOL...   prints the first tool that is not installed.
#   xvfbSkipWithoutTools [TOOL...]   for a test: exits with 77 (skipped),
#                     saying why, when Xvfb, xdotool or a TOOL is missing.
#   xvfbEventually CMD...  runs CMD every 0.1 s until it succeeds, for up to
#                     5 s (a busy machine may take a while); its status.
#   xvfbEditorSession NAME BUILD   for a script NAME that runs BUILD/vorbix:
#                     exits with one line when Xvfb or xdotool is missing,
#                     the editor is not built or Xvfb does not start; else
#                     as xvfbOpen.

xvfbMissingTool() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool"
      return 0
    fi
  done
  return 1
}

xvfbCleanup() {
  [ -n "${editor:-}" ] && kill "$editor" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  [ -n "${work:-}" ] && rm -rf "$work"
}

xvfbOpen() {
  work=$(mktemp -d)
  export XDG_STATE_HOME="$work/state"
  xvfb=""
  editor=""
  trap xvfbCleanup EXIT
  # Xvfb picks a free display itself and tells its number on fd 3.
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  local _
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
}

xvfbEditorSession() {
  local name=$1 build=$2 missing
  if missing=$(xvfbMissingTool Xvfb xdotool); then
    echo "$name: $missing is not installed (scripts/install-deps.sh)"
    exit 1
  fi
  [ -x "$build/vorbix" ] || { echo "$name: no $build/vorbix; build first"; exit 1; }
  xvfbOpen || { echo "$name: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
}

xvfbSkipWithoutTools() {
  local missing
  if missing=$(xvfbMissingTool Xvfb xdotool "$@"); then
    echo "skipped: $missing is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
}

xvfbEventually() {
  local _
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
