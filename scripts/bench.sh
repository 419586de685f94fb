#!/usr/bin/env bash
# Runs every benchmark program of a Release build (or those of one group) and ends with their
# BENCH summary lines.
set -euo pipefail
build=$1
group=${2:-}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
found=0
while IFS= read -r program; do
  name=$(basename "$program")
  name=${name%_bench}
  if [ -n "$group" ] && [ "$name" != "$group" ]; then continue; fi
  found=1
  echo "== $name"
  "$program" | tee -a "$out"
done < <(find "$build" -type f -name '*_bench' -perm -u+x | sort)
[ $found = 1 ] || { echo "no benchmark named '$group'" >&2; exit 1; }
echo
echo "== summary"
grep '^BENCH ' "$out" || { echo "no BENCH lines" >&2; exit 1; }
