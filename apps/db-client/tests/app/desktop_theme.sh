#!/usr/bin/env bash
# Runs inside scripts/desktop_session.sh with XDG_CURRENT_DESKTOP=GNOME: the desktop's settings
# portal (xdg-desktop-portal with its GTK backend) reports GNOME's colour-scheme setting.
#   1. with the setting at its default the window is light;
#   2. switched to prefer-dark while the program runs, the window turns dark without a restart;
#   3. switched back, it turns light again;
#   4. with the user's own choice "dark" kept in their settings, the window starts dark whatever
#      the desktop prefers.
set -euo pipefail
program=$1
. "$(cd "$(dirname "$0")" && pwd)/desktop_client.sh"

gsettings set org.gnome.desktop.interface color-scheme default
# The portal is started by the bus on first use; ask it once so it runs before the program does.
gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
  --method org.freedesktop.portal.Settings.Read org.freedesktop.appearance color-scheme >/dev/null \
  || fail "the settings portal does not answer"

# The window's mean brightness, 0 (black) to 255 (white).
brightness() { import -window "$window" png:- | convert png:- -colorspace Gray -format '%[fx:int(255*mean)]' info:; }
wait_for_brightness() { # below|above threshold
  local value=""
  for _ in $(seq 50); do
    value=$(brightness)
    if [ "$1" = below ] && [ "$value" -lt "$2" ]; then return 0; fi
    if [ "$1" = above ] && [ "$value" -gt "$2" ]; then return 0; fi
    sleep 0.1
  done
  echo "$value"
  return 1
}

client_start "$program"
atspi_wait_for '^Database navigator$' >/dev/null || fail "the workspace is not on the accessibility bus"
seen=$(wait_for_brightness above 170) || fail "the window starts with brightness $seen, not light"

gsettings set org.gnome.desktop.interface color-scheme prefer-dark
seen=$(wait_for_brightness below 90) || fail "the window stayed at brightness $seen after the desktop turned dark"
import -window root "$SHOT_DIR/desktop_theme_dark.png"

gsettings set org.gnome.desktop.interface color-scheme default
seen=$(wait_for_brightness above 170) || fail "the window stayed at brightness $seen after the desktop turned light"
client_stop
client_pid=""

mkdir -p "$XDG_CONFIG_HOME/so.vesk.db-client"
echo "theme=dark" >"$XDG_CONFIG_HOME/so.vesk.db-client/settings"
client_start "$program"
atspi_wait_for '^Database navigator$' >/dev/null || fail "the workspace is not on the accessibility bus"
seen=$(wait_for_brightness below 90) || fail "the user's dark choice started at brightness $seen"
echo "desktop theme: ok"
