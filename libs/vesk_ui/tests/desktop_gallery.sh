#!/usr/bin/env bash
# The gallery in a real X window under Xvfb, inside its own D-Bus session with the
# accessibility bridge on: xdotool clicks a button and types a key, the gallery's trace shows
# both arriving, the button is pressed again through the accessibility bus, and a screenshot
# of the screen is taken and checked for content.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
GALLERY=$1 bash "$here/../../../scripts/desktop_session.sh" "$here/desktop_gallery_session.sh" \
  || { echo "FAIL: session steps failed (status $?)" >&2; exit 1; }
echo "desktop gallery: ok"
