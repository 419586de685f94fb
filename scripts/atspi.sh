#!/usr/bin/env bash
# Reading and pressing nodes on the desktop's accessibility bus, as a screen reader does.
# Source it inside a D-Bus session with the accessibility bus running.

atspi_address() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
    | sed -E "s/^\('(.*)',\)$/\1/"
}

# atspi_property <bus> <path> <Name|Description>
atspi_property() {
  gdbus call --address "$A11Y" --dest "$1" --object-path "$2" \
    --method org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible "$3" </dev/null 2>/dev/null \
    | sed -E "s/^\(<'(.*)'>,\)$/\1/"
}

# gdbus writes the type (objectpath) before the first element of the array only.
atspi_children() {
  gdbus call --address "$A11Y" --dest "$1" --object-path "$2" \
    --method org.a11y.atspi.Accessible.GetChildren </dev/null 2>/dev/null \
    | grep -oE "\('[^']*', (objectpath )?'[^']*'\)" | sed -E "s/\('([^']*)', (objectpath )?'([^']*)'\)/\1 \3/"
}

# Depth-first search from the registry's root for a node whose name matches an extended regular
# expression; prints "bus path". atspi_find <regex> <depth>
atspi_find() { atspi_find_from org.a11y.atspi.Registry /org/a11y/atspi/accessible/root "$1" "$2"; }

atspi_find_from() {
  local bus=$1 path=$2 wanted=$3 depth=$4 child_bus child_path
  if atspi_property "$bus" "$path" Name | grep -qE "$wanted"; then echo "$bus $path"; return 0; fi
  [ "$depth" -gt 0 ] || return 1
  while read -r child_bus child_path; do
    [ -n "$child_bus" ] || continue
    atspi_find_from "$child_bus" "$child_path" "$wanted" $((depth - 1)) && return 0
  done < <(atspi_children "$bus" "$path")
  return 1
}

# Waits up to about 15 s for a node whose name matches; prints "bus path".
atspi_wait_for() {
  local found=""
  for _ in $(seq 60); do
    found=$(atspi_find "$1" "${2:-12}" || true)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.25
  done
  return 1
}

atspi_press() {
  gdbus call --address "$A11Y" --dest "$1" --object-path "$2" --method org.a11y.atspi.Action.DoAction 0 >/dev/null
}

# The node's rectangle on the screen: "x y width height".
atspi_extents() {
  gdbus call --address "$A11Y" --dest "$1" --object-path "$2" \
    --method org.a11y.atspi.Component.GetExtents 0 </dev/null 2>/dev/null \
    | grep -oE -- '-?[0-9]+' | head -4 | tr '\n' ' '
}

# Whether the node has a state, by its number in the accessibility bus's state set (1 active,
# 8 enabled, 23 selected). atspi_has_state <bus> <path> <number>
atspi_has_state() {
  local words
  words=$(gdbus call --address "$A11Y" --dest "$1" --object-path "$2" \
    --method org.a11y.atspi.Accessible.GetState </dev/null 2>/dev/null | sed 's/uint32//g' | grep -oE '[0-9]+') \
    || return 1
  local word
  word=$(echo "$words" | sed -n "$(($3 / 32 + 1))p")
  [ -n "$word" ] && [ $(((word >> ($3 % 32)) & 1)) -eq 1 ]
}

# Clicks the middle of the node with the pointer, as a person would. atspi_click <bus> <path>
atspi_click() {
  local x y width height
  read -r x y width height <<<"$(atspi_extents "$1" "$2")"
  [ -n "${height:-}" ] && [ "$width" -gt 0 ] && [ "$height" -gt 0 ] || return 1
  xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
}

# The bus name under which the process with this id is on the accessibility bus; waits up to
# about 15 s for it to appear. atspi_app_of <pid>
atspi_app_of() {
  local bus path owner
  for _ in $(seq 60); do
    while read -r bus path; do
      [ -n "$bus" ] || continue
      owner=$(gdbus call --address "$A11Y" --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID "$bus" </dev/null 2>/dev/null \
        | sed -nE 's/^\(uint32 ([0-9]+),\)$/\1/p')
      [ "$owner" = "$1" ] && { echo "$bus"; return 0; }
    done < <(atspi_children org.a11y.atspi.Registry /org/a11y/atspi/accessible/root)
    sleep 0.25
  done
  return 1
}

# The whole text of a text node, as a screen reader reads a field. atspi_text <bus> <path>
atspi_text() {
  gdbus call --address "$A11Y" --dest "$1" --object-path "$2" \
    --method org.a11y.atspi.Text.GetText 0 2147483647 </dev/null 2>/dev/null \
    | sed -E "s/^\('(.*)',\)$/\1/"
}
