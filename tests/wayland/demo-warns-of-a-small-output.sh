#!/usr/bin/env bash
# The demo host on sway with an output of 1280 x 1024 at scale 2: 640 x 512 logical pixels, which is
# what the panel's 1280 x 1024 must fit into, so the demo says the screen is smaller than the panel.
# Usage: demo-warns-of-a-small-output.sh OSTREL_CHECK
set -euo pipefail
player=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
err=$(mktemp)
trap 'rm -f "$err"' EXIT
OSTREL_WAYLAND_SCALE=2 OSTREL_WAYLAND_SCREEN=1280x1024 "$here/scripts/with-wayland.sh" --sway \
  "$player" demo --seconds 1 >/dev/null 2>"$err" || true
if ! grep -q "screen (640 x 512) is smaller than the panel (1280 x 1024)" "$err"; then
  echo "the demo did not warn of the 640 x 512 logical screen:" >&2
  cat "$err" >&2
  exit 1
fi
