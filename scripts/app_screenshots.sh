#!/usr/bin/env bash
# Writes the workspace's screens as PNG files without a display, one process each through
# VESK_UI_SNAPSHOT. Usage: app_screenshots.sh <db-client program> <folder>
set -euo pipefail
program=$1
folder=$2
mkdir -p "$folder"
export QT_QPA_PLATFORM=offscreen
# A fresh document each time: the screens show the sample workspace as it first starts.
export XDG_DATA_HOME=$(mktemp -d)
export XDG_CONFIG_HOME=$XDG_DATA_HOME/config # the light theme and default size, whatever this user chose
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"

shot() {
  local name=$1
  shift
  env VESK_UI_SNAPSHOT="$folder/$name.png" "$@" 2>/dev/null
  # Metadata out and the strongest compression: the committed files stay small, the pixels exact.
  convert "$folder/$name.png" -strip -define png:compression-level=9 "$folder/$name.png"
  echo "$folder/$name.png"
}

shot app-start "$program"
shot app-status "$program" --status
shot app-connect "$program" --connect
shot app-confirm "$program" --confirm
shot app-data DB_CLIENT_TAB=data DB_CLIENT_TABLE=tracks "$program"
shot app-structure DB_CLIENT_TAB=structure DB_CLIENT_TABLE=tracks "$program"
shot app-error DB_CLIENT_ERROR=1 "$program"
shot app-empty "$program" --empty
shot app-narrow "$program" --window-width=700

# The dark theme, as the user's own choice, and a 1.5 scale factor.
dark_config=$XDG_DATA_HOME/dark-config
mkdir -p "$dark_config/so.vesk.db-client"
echo "theme=dark" >"$dark_config/so.vesk.db-client/settings"
shot app-start-dark XDG_CONFIG_HOME="$dark_config" "$program"
shot app-data-dark XDG_CONFIG_HOME="$dark_config" DB_CLIENT_TAB=data DB_CLIENT_TABLE=tracks "$program"
shot app-structure-dark XDG_CONFIG_HOME="$dark_config" DB_CLIENT_TAB=structure DB_CLIENT_TABLE=tracks "$program"
shot app-connect-dark XDG_CONFIG_HOME="$dark_config" "$program" --connect
shot app-confirm-dark XDG_CONFIG_HOME="$dark_config" "$program" --confirm
for scale in 1.25 1.5 2; do
  shot "app-start-scale$scale" QT_SCALE_FACTOR=$scale "$program"
done
shot app-data-scale1.5 QT_SCALE_FACTOR=1.5 DB_CLIENT_TAB=data DB_CLIENT_TABLE=tracks "$program"
