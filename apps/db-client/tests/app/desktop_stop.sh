#!/usr/bin/env bash
# Runs inside scripts/desktop_session.sh: a long query started with Control+Enter shows its
# running time in the results header, read through the accessibility bus, and Escape stops it.
set -euo pipefail
program=$1
. "$(cd "$(dirname "$0")" && pwd)/desktop_client.sh"

client_start "$program"
atspi_wait_for '^Database navigator$' >/dev/null || fail "the workspace is not on the accessibility bus"

# The editor sits below the Run button in the default 1280 × 800 window.
xdotool mousemove --window "$window" 700 130 click 1
xdotool key --window "$window" ctrl+a
xdotool key --window "$window" --repeat 250 --delay 2 BackSpace
xdotool type --window "$window" --delay 10 \
  "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT count(*) FROM c"
xdotool key --window "$window" ctrl+Return

found=$(atspi_wait_for '^Results header$') || fail "no results header on the accessibility bus"
read -r bus path <<<"$found"
# The time so far grows while the query runs.
first=""
last=""
for _ in $(seq 80); do
  header=$(atspi_property "$bus" "$path" Description)
  if [[ $header =~ Running…\ ([0-9]+\.[0-9])\ s ]]; then
    [ -n "$first" ] || first=${BASH_REMATCH[1]}
    last=${BASH_REMATCH[1]}
    [ "${last/./}" -gt "$(( ${first/./} + 5 ))" ] && break
  fi
  sleep 0.1
done
[ -n "$first" ] || fail "the header never showed the running time (last: '$header')"
[ "${last/./}" -gt "${first/./}" ] || fail "the running time stayed at $first s"
import -window root "$SHOT_DIR/desktop_stop_running.png"

xdotool key --window "$window" Escape
for _ in $(seq 60); do
  header=$(atspi_property "$bus" "$path" Description)
  [[ $header == *"Stopped after "* ]] && break
  sleep 0.25
done
[[ $header == *"Stopped after "* ]] || fail "Escape did not stop the query: '$header'"
echo "desktop stop: ok (ran from $first s to $last s, then '$header')"
