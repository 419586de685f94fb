#!/usr/bin/env bash
# Runs inside scripts/desktop_session.sh: two copies of the real program on one workspace folder,
# typed at with xdotool and read back through the accessibility bus, as a screen reader would.
#   1. copy A saves a connection in its dialog, types SQL and saves it as a query from the command
#      palette: copy B shows all three;
#   2. both type at once: both end with the same text, holding both insertions;
#   3. copy A is killed with SIGKILL and started again: it shows everything it showed before, the
#      saved query included.
# Each "shows" passes as soon as it is seen and fails only after 10 s; the times are printed.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../../scripts/atspi.sh"
folder=$WORK/shared
declare -A pids=()
cleanup() {
  for name in "${!pids[@]}"; do
    kill "${pids[$name]}" 2>/dev/null || true
    wait "${pids[$name]}" 2>/dev/null || true
  done
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for name in "${!pids[@]}"; do sed "s/^/  copy $name: /" "$WORK/$name.err" >&2 || true; done
  exit 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

A11Y=$(atspi_address)
[ -n "$A11Y" ] || fail "no accessibility bus"

# start <name>: the program on the shared folder; sets window_<name> and bus_<name>.
start() {
  "$program" --empty --workspace "$folder" >"$WORK/$1.out" 2>>"$WORK/$1.err" &
  pids[$1]=$!
  local window="" candidate
  for _ in $(seq 120); do
    for candidate in $(xdotool search --name '^Database Client$' 2>/dev/null); do
      [ "$(xdotool getwindowpid "$candidate" 2>/dev/null)" = "${pids[$1]}" ] && window=$candidate
    done
    [ -n "$window" ] && break
    sleep 0.25
  done
  [ -n "$window" ] || fail "copy $1 opened no window"
  printf -v "window_$1" %s "$window"
  local bus
  bus=$(atspi_app_of "${pids[$1]}") || fail "copy $1 is not on the accessibility bus"
  printf -v "bus_$1" %s "$bus"
}

# find <name> <regex>: the path of copy <name>'s node whose name matches, once it is there.
find_in() {
  local bus_var="bus_$1" found
  found=$(atspi_find_from "${!bus_var}" /org/a11y/atspi/accessible/root "$2" 12) || return 1
  echo "${found#* }"
}

# sql_of <name>: the text copy <name>'s SQL editor shows. The node's path is looked up once per
# copy: walking the whole tree for every look would take longer than what is measured.
declare -A sql_paths=()
sql_of() {
  local bus_var="bus_$1"
  if [ -z "${sql_paths[$1]:-}" ]; then
    sql_paths[$1]=$(find_in "$1" '^SQL query$') || return 1
  fi
  atspi_text "${!bus_var}" "${sql_paths[$1]}"
}

# wait_until <what> <command...>: runs the check until it passes; prints how long it took.
wait_until() {
  local what=$1 started
  shift
  started=$(now_ms)
  while ! "$@" >/dev/null 2>&1; do
    [ $(($(now_ms) - started)) -lt 10000 ] || fail "$what: not seen within 10 s"
    sleep 0.05
  done
  echo "$what: seen after $(($(now_ms) - started)) ms"
}
sql_is() { [ "$(sql_of "$1")" = "$2" ]; }
lists_connection() { find_in "$1" "^$2\$"; }

start a
start b

# 1. A saves a SQLite connection through its dialog (Control+N), then types SQL.
xdotool key --window "$window_a" ctrl+n
engine=$(find_in a '^SQLite$') || fail "copy A shows no connection dialog"
atspi_press "$bus_a" "$engine"
sleep 0.3
xdotool key --window "$window_a" ctrl+a BackSpace
xdotool type --window "$window_a" --delay 10 "Shared music"
xdotool key --window "$window_a" Tab
xdotool type --window "$window_a" --delay 10 "$WORK/music.sqlite"
xdotool key --window "$window_a" Return
wait_until "copy A lists its connection" lists_connection a "Shared music"
wait_until "copy B lists the connection" lists_connection b "Shared music"

xdotool mousemove --window "$window_a" 700 130 click 1
sleep 0.2
xdotool type --window "$window_a" --delay 10 "SELECT 42 AS answer"
wait_until "copy A shows its SQL" sql_is a "SELECT 42 AS answer"
wait_until "copy B shows the SQL" sql_is b "SELECT 42 AS answer"

# search_palette <name> <text> <regex>: opens copy <name>'s command palette, types the text and
# waits until it lists a row whose name matches.
search_palette() {
  local window_var="window_$1"
  xdotool key --window "${!window_var}" ctrl+k
  wait_until "copy $1 opens its command palette" find_in "$1" '^Command palette$'
  xdotool type --window "${!window_var}" --delay 10 "$2"
  wait_until "copy $1's palette lists $3" find_in "$1" "$3"
}

search_palette a "save current" '^Save current query$'
xdotool key --window "$window_a" Return
sleep 0.3
xdotool key --window "$window_a" ctrl+a BackSpace
xdotool type --window "$window_a" --delay 10 "The answer"
xdotool key --window "$window_a" Return
sleep 0.3
xdotool key --window "$window_a" Escape
search_palette b "The answer" '^The answer$'
xdotool key --window "$window_b" Escape
sleep 0.3

# 2. Both type at once, A at the end and B at the start of the text.
xdotool mousemove --window "$window_b" 700 130 click 1
sleep 0.2
xdotool key --window "$window_a" ctrl+End
xdotool key --window "$window_b" ctrl+Home
xdotool type --window "$window_a" --delay 15 " -- from a" &
typing_a=$!
xdotool type --window "$window_b" --delay 15 "/* from b */ " &
typing_b=$!
wait $typing_a
wait $typing_b
merged="/* from b */ SELECT 42 AS answer -- from a"
wait_until "copy A ends with both insertions" sql_is a "$merged"
wait_until "copy B ends with both insertions" sql_is b "$merged"
import -window root "$SHOT_DIR/desktop_collab_two_copies.png"

# 3. A types once more and is killed the moment it shows the text; restarted, it shows it again.
xdotool key --window "$window_a" ctrl+End
xdotool type --window "$window_a" --delay 10 ";"
wait_until "copy A shows its last key" sql_is a "$merged;"
shown=$(sql_of a)
kill -KILL "${pids[a]}"
wait "${pids[a]}" 2>/dev/null || true
unset 'pids[a]' 'sql_paths[a]'
start a
wait_until "restarted copy A shows what it showed before" sql_is a "$shown"
wait_until "restarted copy A lists the connection" lists_connection a "Shared music"
wait_until "copy B has the last key too" sql_is b "$shown"
search_palette a "The answer" '^The answer$'
import -window root "$SHOT_DIR/desktop_collab_restarted.png"
echo "desktop collaboration: ok"
