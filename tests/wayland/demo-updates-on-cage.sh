#!/usr/bin/env bash
# The demo host on cage (a wlroots kiosk), whose screen (1280 x 720) is smaller than the panel: the
# screen goes on changing after the demo first shows (two screenshots 3 s apart differ; the clock
# runs).
# Usage: demo-updates-on-cage.sh OSTREL_CHECK
set -euo pipefail
player=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
# Beside the test, not in /tmp: cage runs with a /tmp of its own (scripts/with-wayland.sh).
work=$(mktemp -d "$PWD/cage-test.XXXXXX")
chmod 777 "$work"
trap 'rm -rf "$work"' EXIT
"$here/scripts/with-wayland.sh" --cage bash -c '
  grim "$2/empty.png"
  "$1" demo --seconds 10 >"$2/out" 2>&1 &
  demo=$!
  # Once the demo shows (cage is black before), and 3 s later.
  for _ in $(seq 50); do
    sleep 0.2
    grim "$2/first.png"
    cmp -s "$2/empty.png" "$2/first.png" || break
  done
  sleep 3
  grim "$2/later.png"
  wait "$demo"
' _ "$player" "$work"
if ! [ -s "$work/later.png" ] || cmp -s "$work/empty.png" "$work/first.png"; then
  echo "the demo never showed on cage:" >&2
  cat "$work/out" >&2
  exit 1
fi
if cmp -s "$work/first.png" "$work/later.png"; then
  echo "the demo on cage shows its first frame only: two screenshots 3 s apart are the same" >&2
  exit 1
fi
