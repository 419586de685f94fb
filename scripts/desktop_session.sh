#!/usr/bin/env bash
# Runs a desktop test's steps in a real X window: a fresh Xvfb display (a free one Xvfb picks,
# or DESKTOP_DISPLAY), its own D-Bus session with the accessibility bus, and Qt's
# accessibility bridge on. Usage: desktop_session.sh <steps.sh> [arguments...]
# The steps get DISPLAY, WORK (a temporary folder, removed afterwards) and SHOT_DIR (where the
# test runs, so screenshots stay in the build tree for a person to look at).
set -euo pipefail
steps=$1
shift
work=$(mktemp -d)
display=""
xvfb_pid=""

cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  # The desktop's document portal mounts a file system in the runtime folder, which may outlive
  # the session by a moment; detached here, it no longer keeps the folder from being removed.
  # (A dying one no longer answers as a mount point, so it is detached whatever it answers.)
  umount -l "$work/runtime/doc" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

xvfb_options=(-screen 0 1280x900x24 -noreset -nolisten tcp)
if [ -n "${DESKTOP_DISPLAY:-}" ]; then
  display=$DESKTOP_DISPLAY
  Xvfb "$display" "${xvfb_options[@]}" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
else
  # Xvfb picks a free display itself and writes its number once it listens, so sessions started
  # side by side never race for one.
  Xvfb -displayfd 3 "${xvfb_options[@]}" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb chose no display: $(cat "$work/xvfb.log")"
  display=":$(head -n 1 "$work/display")"
fi
for _ in $(seq 100); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $display"

# The programs keep their documents in the test's folder, never in the home directory.
export DISPLAY=$display QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WORK=$work SHOT_DIR=$PWD XDG_DATA_HOME=$work/data
export XDG_CONFIG_HOME=$work/config
# A runtime folder of its own, so sessions running side by side share no sockets.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash "$steps" "$@"
