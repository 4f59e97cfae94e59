#!/usr/bin/env bash
# Plays an example on the headless backend and on a real X11 window (a private Xvfb) and expects
# the very same state lines: the real window must not change what the component does.
# Usage: same-state-on-both-backends.sh OSTREL_CHECK SCENARIO
set -euo pipefail
player=$1
scenario=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
headless=$("$player" play "$scenario")
on_window=$("$here/scripts/with-x11.sh" "$player" play --backend linux "$scenario")
if [ "$headless" != "$on_window" ]; then
  diff <(printf '%s\n' "$headless") <(printf '%s\n' "$on_window") >&2 || true
  echo "the state lines differ between the headless backend and the X11 window for $scenario" >&2
  exit 1
fi
