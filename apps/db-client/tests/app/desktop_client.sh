#!/usr/bin/env bash
# Sourced by the program's desktop steps (inside scripts/desktop_session.sh): starts the real
# program on the session's display, stops it when the steps end, and reads it through the
# accessibility bus with scripts/atspi.sh.
#   client_start <program> [arguments...] sets `window` (its X window id) and A11Y.
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../../../scripts/atspi.sh"
client_pid=""
client_stop() {
  if [ -n "$client_pid" ]; then
    kill "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
  fi
}
trap client_stop EXIT
fail() { echo "FAIL: $*" >&2; sed 's/^/  program: /' "$WORK/client.err" >&2 || true; exit 1; }

client_start() {
  "$@" >"$WORK/client.out" 2>"$WORK/client.err" &
  client_pid=$!
  window=$(timeout 30 xdotool search --sync --name '^Database Client$' | head -1) || fail "no window titled 'Database Client'"
  [ -n "$window" ] || fail "no window titled 'Database Client'"
  A11Y=$(atspi_address)
  [ -n "$A11Y" ] || fail "no accessibility bus"
}
