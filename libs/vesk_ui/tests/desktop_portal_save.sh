#!/usr/bin/env bash
# The desktop's FileChooser portal (xdg-desktop-portal with its GTK backend) on a private X
# display and session bus: the test program sends save requests, the portal shows its dialog,
# and xdotool answers it.
set -euo pipefail
program=$1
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

fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x /usr/libexec/xdg-desktop-portal ] || fail "xdg-desktop-portal is not installed (./dev deps)"
[ -x /usr/libexec/xdg-desktop-portal-gtk ] || fail "xdg-desktop-portal-gtk is not installed (./dev deps)"

# The first display number from :150 up that nobody holds.
for n in $(seq 150 200); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display between :150 and :200"
Xvfb "$display" -screen 0 1280x900x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display"

# The portal picks its GTK backend for a GNOME session; the program's own window stays offscreen.
export DISPLAY=$display XDG_CURRENT_DESKTOP=GNOME QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
dbus-run-session -- "$program" || fail "the portal tests failed (status $?)"
echo "desktop portal save: ok"
