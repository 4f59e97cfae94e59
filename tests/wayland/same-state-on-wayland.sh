#!/usr/bin/env bash
# Plays a scenario on the headless backend and on the Wayland backend (a private headless Weston)
# and expects the very same state lines, and the backend to report nothing. Message boxes confirm themselves after 200 ms.
# Usage: same-state-on-wayland.sh OSTREL_CHECK SCENARIO [--sway]   (sway takes OSTREL_WAYLAND_SCALE)
set -euo pipefail
player=$1
scenario=$2
compositor=${3:---weston}
here=$(cd "$(dirname "$0")/../.." && pwd)
headless=$("$player" play "$scenario")
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
on_wayland=$(OSTREL_CONFIRM_MESSAGES_AFTER_MS=200 "$here/scripts/with-wayland.sh" "$compositor" \
  "$player" play --backend wayland "$scenario" 2>"$errors")
# The model goes on without a compositor: a connection that ended must fail the test by itself.
if grep -q "ostrel wayland backend" "$errors"; then
  cat "$errors" >&2
  echo "the Wayland backend failed while playing $scenario" >&2
  exit 1
fi
if [ "$headless" != "$on_wayland" ]; then
  diff <(printf '%s\n' "$headless") <(printf '%s\n' "$on_wayland") >&2 || true
  echo "the state lines differ between the headless backend and the Wayland window for $scenario" >&2
  exit 1
fi
