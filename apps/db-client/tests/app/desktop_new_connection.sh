#!/usr/bin/env bash
# Runs inside scripts/desktop_session.sh: a person adds a SQLite file as a new connection to the
# saved (persisted) workspace of the real program, and the connection comes up connected.
#   1. a SQLite file with two tables is made beforehand;
#   2. the program starts with "--empty", keeping its document under the session's
#      XDG_DATA_HOME (a temporary folder), never the user's;
#   3. Control+N opens the dialog; a click chooses SQLite; the name and the file's path are
#      typed; Enter saves;
#   4. read back as a screen reader would: the sidebar lists the connection, connected, pointing
#      at the file, and the status counts the file's two tables. A screenshot stays in the
#      build tree.
set -euo pipefail
program=$1
. "$(cd "$(dirname "$0")" && pwd)/desktop_client.sh"

case "${XDG_DATA_HOME:-}" in
  "$WORK"/*) ;;
  *) fail "XDG_DATA_HOME must lie in the test's folder, not '${XDG_DATA_HOME:-}'" ;;
esac
database="$WORK/music library.db"
sqlite3 "$database" "CREATE TABLE artists (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
  CREATE TABLE albums (id INTEGER PRIMARY KEY, artist_id INTEGER REFERENCES artists (id), title TEXT);
  INSERT INTO artists (name) VALUES ('Copper Tide'), ('Static Verse');"

client_start "$program" --empty
atspi_wait_for '^No connection yet$' >/dev/null || fail "the empty workspace is not on the accessibility bus"

# The keyboard follows the pointer on a display without a window manager.
xdotool mousemove --window "$window" 900 600
xdotool key --window "$window" ctrl+n
atspi_wait_for '^New database connection$' >/dev/null || fail "Control+N opened no connection dialog"
found=$(atspi_wait_for '^SQLite$') || fail "the dialog offers no SQLite engine"
read -r bus path <<<"$found"
atspi_click "$bus" "$path" || fail "the SQLite option has no place on the screen"
atspi_wait_for '^SQLite file path$' >/dev/null || fail "choosing SQLite shows no file path field"

# The name field has the focus and the text "New connection"; Tab leads to the file path.
xdotool mousemove --window "$window" 900 600
xdotool key --window "$window" ctrl+a BackSpace
xdotool type --window "$window" --delay 20 "Music library"
xdotool key --window "$window" Tab
xdotool type --window "$window" --delay 20 "$database"
xdotool key --window "$window" Return

found=$(atspi_wait_for '^Music library$') || fail "the sidebar lists no 'Music library' connection"
read -r bus path <<<"$found"
connected=""
for _ in $(seq 60); do
  atspi_has_state "$bus" "$path" 1 && { connected=yes; break; }
  sleep 0.25
done
[ -n "$connected" ] || fail "the new connection never became connected"
target=$(atspi_property "$bus" "$path" Description)
[ "$target" = "$database" ] || fail "the connection points at '$target'"
atspi_wait_for '^Music library  ·  SQLite  ·  2 tables  ·  ' >/dev/null || fail "the status never counted the file's 2 tables"
[ -n "$(find "$XDG_DATA_HOME" -type f)" ] || fail "the workspace was not saved under XDG_DATA_HOME"
import -window root "$SHOT_DIR/desktop_new_connection.png"
echo "desktop new connection: ok"
