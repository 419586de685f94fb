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
