#!/usr/bin/env bash
# Runs inside the session of scripts/desktop_session.sh (DISPLAY, WORK, SHOT_DIR and GALLERY are set).
set -euo pipefail
trace=$WORK/trace
gallery_pid=""
cleanup() {
  if [ -n "$gallery_pid" ]; then
    kill "$gallery_pid" 2>/dev/null || true
    wait "$gallery_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; sed 's/^/  trace: /' "$trace" >&2 || true; exit 1; }

wait_for_line() {
  local line=$1
  for _ in $(seq 100); do
    grep -qxF "$line" "$trace" && return 0
    sleep 0.1
  done
  fail "the gallery never printed '$line'"
}

"$GALLERY" --trace >"$trace" 2>"$WORK/gallery.err" &
gallery_pid=$!

window=$(timeout 20 xdotool search --sync --name '^Toolkit gallery$' | head -1) || fail "no window titled 'Toolkit gallery'"
[ -n "$window" ] || fail "no window titled 'Toolkit gallery'"

# "Run query" is the first button of the gallery's button row.
xdotool mousemove --window "$window" 60 639 click 1
wait_for_line "activated gallery.run"
xdotool type --window "$window" --delay 50 q
wait_for_line "key q"

# The same button through the accessibility bus, as a screen reader would press it.
. "$(dirname "$0")/../../../scripts/atspi.sh"
A11Y=$(atspi_address)
[ -n "$A11Y" ] || fail "no accessibility bus"
found=$(atspi_wait_for '^Run query$' 6) || fail "'Run query' is not on the accessibility bus"
read -r bus path <<<"$found"
atspi_press "$bus" "$path" || fail "the accessibility bus could not press 'Run query'"
[ "$(grep -cxF "activated gallery.run" "$trace")" -ge 2 ] || sleep 1
[ "$(grep -cxF "activated gallery.run" "$trace")" -ge 2 ] || fail "pressing through the bus did not reach the gallery"

# What the screen shows: the window with its texts, not an empty frame.
shot=$SHOT_DIR/desktop_gallery_screen.png
import -window root "$shot"
colours=$(convert "$shot" -format %k info:)
[ "$colours" -gt 50 ] || fail "the screenshot has only $colours colours"
echo "screenshot: $shot ($colours colours)"
