#!/usr/bin/env bash
# Runs inside scripts/desktop_session.sh: the real program in an X window, used as a person
# would with xdotool and read back through the accessibility bus, as a screen reader would.
#   1. start on the sample database; click "tracks" in the schema tree, then the Data tab: the
#      table's rows are shown;
#   2. back on the Query tab, replace the editor's text with a query, press Control+Enter: the
#      status names the result's row count;
#   3. Control+K opens the command palette; a table found by its name and run with Enter shows
#      its rows on the Data tab;
#   4. screenshots of these screens stay in the build tree.
set -euo pipefail
program=$1
. "$(cd "$(dirname "$0")" && pwd)/desktop_client.sh"

client_start "$program"
atspi_wait_for '^Database navigator$' >/dev/null || fail "the workspace is not on the accessibility bus"

# Where the default 1280 × 800 window draws them: "tracks" is the schema tree's last table,
# "Data" and "Query" the first tabs of the toolbar, the editor below the Run button.
xdotool mousemove --window "$window" 68 416 click 1
sleep 0.3
xdotool mousemove --window "$window" 373 20 click 1
found=$(atspi_wait_for '^Table rows$') || fail "the Data tab shows no rows"
read -r bus path <<<"$found"
rows=""
for _ in $(seq 40); do
  rows=$(atspi_property "$bus" "$path" Description)
  [ "$rows" = "main.tracks   ·   rows 1–15 of 15" ] && break
  sleep 0.25
done
[ "$rows" = "main.tracks   ·   rows 1–15 of 15" ] || fail "the Data tab shows '$rows'"
import -window root "$SHOT_DIR/desktop_workspace_data.png"

xdotool mousemove --window "$window" 308 20 click 1
sleep 0.3
xdotool mousemove --window "$window" 700 130 click 1
xdotool key --window "$window" ctrl+a
xdotool key --window "$window" --repeat 250 --delay 2 BackSpace
xdotool type --window "$window" --delay 20 "SELECT name FROM genres ORDER BY name"
xdotool key --window "$window" ctrl+Return
atspi_wait_for '  ·  6 rows · ' >/dev/null || fail "the status never reported the query's 6 rows"
import -window root "$SHOT_DIR/desktop_workspace_query.png"
colours=$(convert "$SHOT_DIR/desktop_workspace_query.png" -format %k info:)
[ "$colours" -gt 50 ] || fail "the screenshot has only $colours colours"

xdotool key --window "$window" ctrl+k
atspi_wait_for '^Command palette$' >/dev/null || fail "Control+K opened no command palette"
xdotool type --window "$window" --delay 20 "main genres Table"
atspi_wait_for '^genres$' >/dev/null || fail "the palette did not find the genres table"
import -window root "$SHOT_DIR/desktop_workspace_palette.png"
xdotool key --window "$window" Return
rows=""
for _ in $(seq 40); do
  found=$(atspi_wait_for '^Table rows$') || fail "Browse rows showed no rows"
  read -r bus path <<<"$found"
  rows=$(atspi_property "$bus" "$path" Description)
  [ "$rows" = "main.genres   ·   rows 1–6 of 6" ] && break
  sleep 0.25
done
[ "$rows" = "main.genres   ·   rows 1–6 of 6" ] || fail "Browse rows from the palette shows '$rows'"
echo "desktop workspace: ok ($colours colours)"
