#!/usr/bin/env bash
# The demo host on a private headless Weston with --journal: a short run leaves a stop journal with
# at least one stop, its causes' rises among them, that the sqlite3 program reads by its documented
# tables.
# Usage: demo-keeps-a-journal.sh OSTREL_CHECK
set -euo pipefail
player=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
"$here/scripts/with-wayland.sh" --weston \
  "$player" demo --backend wayland --seconds 6 --journal "$work/stops.journal" >"$work/out" 2>"$work/err" ||
  status=$?
stops=$(sqlite3 -readonly "$work/stops.journal" 'SELECT count(*) FROM stops' 2>&1 || true)
rises=$(sqlite3 -readonly "$work/stops.journal" 'SELECT count(*) FROM bit_changes' 2>&1 || true)
if [ "$status" != 0 ] || ! grep -q "on the Wayland compositor" "$work/out" ||
   ! [ "$stops" -ge 1 ] 2>/dev/null || ! [ "$rises" -ge 1 ] 2>/dev/null; then
  echo "the demo on Wayland kept no stop journal sqlite3 reads (status $status, stops: $stops," \
       "bit changes: $rises):" >&2
  cat "$work/out" "$work/err" >&2
  exit 1
fi
