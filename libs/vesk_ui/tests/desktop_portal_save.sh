#!/usr/bin/env bash
# Steps for scripts/desktop_session.sh: the desktop's FileChooser portal (xdg-desktop-portal with
# its GTK backend, chosen by XDG_CURRENT_DESKTOP=GNOME given to the session) answers the test
# program's save requests, and xdotool answers the portal's dialog on the session's display.
set -euo pipefail
program=$1

fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x /usr/libexec/xdg-desktop-portal ] || fail "xdg-desktop-portal is not installed (./dev deps)"
[ -x /usr/libexec/xdg-desktop-portal-gtk ] || fail "xdg-desktop-portal-gtk is not installed (./dev deps)"

# Only the portal's dialog needs the display; the program's own window stays offscreen.
QT_QPA_PLATFORM=offscreen "$program" || fail "the portal tests failed (status $?)"
echo "desktop portal save: ok"
