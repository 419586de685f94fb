#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 root, checks that the installed program
# draws its first frame and that its desktop entry and AppStream data validate, then removes the
# package and checks that none of its files is left.
#   package-test.sh path/to/db-client.deb
# The base root (debootstrap, minbase) is made once and kept in VESK_PACKAGE_TEST_CACHE
# (/var/cache/vesk-package-test); every run installs into a new copy of it, with this machine's
# own apt sources and settings. Runs as root.
set -euo pipefail

deb=$(realpath "$1")
cache=${VESK_PACKAGE_TEST_CACHE:-/var/cache/vesk-package-test}
base=$cache/bookworm
package=$(dpkg-deb -f "$deb" Package)

log() { printf '[package-test] %s\n' "$*" >&2; }
fail() { log "FAILED: $*"; exit 1; }

# The Debian mirror this machine installs from: the first one its apt sources name.
debian_mirror() {
  local uri=""
  if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
    uri=$(awk '/^URIs:/ { print $2 }' /etc/apt/sources.list.d/*.sources | grep -v -- -security | head -n 1)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" { print $2 }' /etc/apt/sources.list | grep -v -- -security | head -n 1)
  fi
  [ -n "$uri" ] || fail "no Debian package source in /etc/apt"
  echo "$uri"
}

make_base() {
  [ -x "$base/usr/bin/apt-get" ] && return 0
  log "making a Debian 12 base root in $base (once)"
  rm -rf "$base.new"
  mkdir -p "$cache"
  debootstrap --variant=minbase bookworm "$base.new" "$(debian_mirror)" >"$cache/debootstrap.log" 2>&1 \
    || { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap"; }
  mv "$base.new" "$base"
}

root=""
cleanup() {
  [ -n "$root" ] || return 0
  umount "$root/proc" 2>/dev/null || true
  umount "$root/dev" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

make_base
root=$(mktemp -d "$cache/run.XXXXXX")
cp -a "$base/." "$root/"
# The same package sources and apt settings as this machine, so the libraries the package was
# linked against are the ones on offer.
rm -rf "$root/etc/apt/sources.list" "$root/etc/apt/sources.list.d" "$root/etc/apt/apt.conf.d"
cp -a /etc/apt/apt.conf.d "$root/etc/apt/"
mkdir -p "$root/etc/apt/sources.list.d"
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/"
compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null && cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
cp "$deb" "$root/tmp/package.deb"

log "installing $(basename "$deb")"
export DEBIAN_FRONTEND=noninteractive
in_root apt-get -qq update >/dev/null
# shared-mime-info as on any desktop, so the file types the package adds can be looked up.
in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -qq install /tmp/package.deb shared-mime-info >"$root/tmp/install.log" 2>&1 \
  || { tail -n 20 "$root/tmp/install.log" >&2; fail "apt-get install"; }
mapfile -t files < <(in_root dpkg-query -L "$package" | while read -r path; do
  [ -d "$root$path" ] || echo "$path"; done)
[ "${#files[@]}" -gt 0 ] || fail "the package installed no files"

log "checking the installed files"
for wanted in /usr/bin/db-client /usr/share/applications/so.vesk.db-client.desktop \
    /usr/share/metainfo/so.vesk.db-client.metainfo.xml /usr/share/icons/hicolor/scalable/apps/so.vesk.db-client.svg \
    /usr/share/icons/hicolor/256x256/apps/so.vesk.db-client.png /usr/share/mime/packages/so.vesk.db-client.xml; do
  [ -f "$root$wanted" ] || fail "missing $wanted"
done
desktop-file-validate "$root/usr/share/applications/so.vesk.db-client.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/so.vesk.db-client.metainfo.xml" >&2 \
  || fail "appstreamcli validate"
missing=$(in_root ldd /usr/bin/db-client | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries not found: $missing"
# The file types: a file named .db is known as an SQLite database once the package is in.
grep -q 'application/vnd.sqlite3:\*\.db$' "$root/usr/share/mime/globs2" || fail "*.db is not registered for SQLite files"

log "running the installed program's first frame"
in_root env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp VESK_UI_SNAPSHOT=/tmp/first-frame.png \
  timeout 60 /usr/bin/db-client >"$root/tmp/run.log" 2>&1 || { cat "$root/tmp/run.log" >&2; fail "db-client"; }
[ "$(head -c 8 "$root/tmp/first-frame.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
  || fail "the program wrote no PNG frame"
[ "$(stat -c %s "$root/tmp/first-frame.png")" -gt 10000 ] || fail "the first frame is nearly empty"

log "removing the package"
in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -qq purge "$package" >/dev/null 2>&1 || fail "apt-get purge"
left=()
for path in "${files[@]}"; do [ -e "$root$path" ] && left+=("$path"); done
[ "${#left[@]}" = 0 ] || fail "left behind: ${left[*]}"
if grep -q 'application/vnd.sqlite3:\*\.db$' "$root/usr/share/mime/globs2"; then
  fail "*.db stays registered after removal"
fi
log "passed: installed, first frame drawn, validated, removed without a trace (${#files[@]} files)"
