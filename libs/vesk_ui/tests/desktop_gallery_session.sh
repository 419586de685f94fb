#!/usr/bin/env bash
# Runs inside the D-Bus session of desktop_gallery.sh (DISPLAY, WORK, SHOT_DIR and GALLERY are set).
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
a11y=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
  | sed -E "s/^\('(.*)',\)$/\1/")
[ -n "$a11y" ] || fail "no accessibility bus"

name_of() { gdbus call --address "$a11y" --dest "$1" --object-path "$2" \
  --method org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name 2>/dev/null \
  | sed -E "s/^\(<'(.*)'>,\)$/\1/"; }
children_of() { gdbus call --address "$a11y" --dest "$1" --object-path "$2" \
  --method org.a11y.atspi.Accessible.GetChildren 2>/dev/null \
  | grep -oE "\('[^']*', objectpath '[^']*'\)" | sed -E "s/\('([^']*)', objectpath '([^']*)'\)/\1 \2/"; }
# Depth-first search for a node by name; prints "bus path".
find_named() {
  local bus=$1 path=$2 wanted=$3 depth=$4 child_bus child_path
  [ "$(name_of "$bus" "$path")" = "$wanted" ] && { echo "$bus $path"; return 0; }
  [ "$depth" -gt 0 ] || return 1
  while read -r child_bus child_path; do
    [ -n "$child_bus" ] || continue
    find_named "$child_bus" "$child_path" "$wanted" $((depth - 1)) && return 0
  done < <(children_of "$bus" "$path")
  return 1
}

found=""
for _ in $(seq 60); do
  found=$(find_named org.a11y.atspi.Registry /org/a11y/atspi/accessible/root "Run query" 6 || true)
  [ -n "$found" ] && break
  sleep 0.25
done
[ -n "$found" ] || fail "'Run query' is not on the accessibility bus"
read -r bus path <<<"$found"
gdbus call --address "$a11y" --dest "$bus" --object-path "$path" --method org.a11y.atspi.Action.DoAction 0 >/dev/null \
  || fail "the accessibility bus could not press 'Run query'"
[ "$(grep -cxF "activated gallery.run" "$trace")" -ge 2 ] || sleep 1
[ "$(grep -cxF "activated gallery.run" "$trace")" -ge 2 ] || fail "pressing through the bus did not reach the gallery"

# What the screen shows: the window with its texts, not an empty frame.
shot=$SHOT_DIR/desktop_gallery_screen.png
import -window root "$shot"
colours=$(convert "$shot" -format %k info:)
[ "$colours" -gt 50 ] || fail "the screenshot has only $colours colours"
echo "screenshot: $shot ($colours colours)"
