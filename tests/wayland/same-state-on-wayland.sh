#!/usr/bin/env bash
# Plays a scenario on the headless backend and on the Wayland backend (a private headless Weston)
# and expects the very same state lines. Message boxes confirm themselves after 200 ms.
# Usage: same-state-on-wayland.sh OSTREL_CHECK SCENARIO
set -euo pipefail
player=$1
scenario=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
headless=$("$player" play "$scenario")
on_wayland=$(OSTREL_CONFIRM_MESSAGES_AFTER_MS=200 "$here/scripts/with-wayland.sh" --weston \
  "$player" play --backend wayland "$scenario")
if [ "$headless" != "$on_wayland" ]; then
  diff <(printf '%s\n' "$headless") <(printf '%s\n' "$on_wayland") >&2 || true
  echo "the state lines differ between the headless backend and the Wayland window for $scenario" >&2
  exit 1
fi
