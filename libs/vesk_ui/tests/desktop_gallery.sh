#!/usr/bin/env bash
# The gallery in a real X window under Xvfb, inside its own D-Bus session with the
# accessibility bridge on: xdotool clicks a button and types a key, the gallery's trace shows
# both arriving, the button is pressed again through the accessibility bus, and a screenshot
# of the screen is taken and checked for content.
set -euo pipefail
gallery=$1
work=$(mktemp -d)
display=""
xvfb_pid=""

cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && sed 's/^/  trace: /' "$work/trace" >&2; exit 1; }

# The first display number from :90 up that nobody holds.
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display between :90 and :140"

Xvfb "$display" -screen 0 1280x900x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display"

# The screenshot stays where the test runs (the build tree), for a person to look at.
export DISPLAY=$display QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WORK=$work GALLERY=$gallery SHOT_DIR=$PWD
dbus-run-session -- bash "$(dirname "$0")/desktop_gallery_session.sh" || fail "session steps failed (status $?)"
echo "desktop gallery: ok"
