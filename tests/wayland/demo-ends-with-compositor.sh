#!/usr/bin/env bash
# The demo host on a private headless Weston, recording: when the compositor goes away in the
# middle of the run, the demo says so, the kit's error-message service has the backend's report,
# the recording is finished and the demo ends with status 1: it did not play to its end.
# Usage: demo-ends-with-compositor.sh OSTREL_CHECK
set -euo pipefail
player=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/scripts/with-wayland.sh" --weston bash -c '
  "$1" demo --seconds 60 --record "$2/run.gif" >"$2/out" 2>"$2/err" &
  demo=$!
  # Once it plays, and a stop shows, the compositor goes.
  for _ in $(seq 100); do grep -q "playing" "$2/out" 2>/dev/null && break; sleep 0.1; done
  sleep 3
  kill "$OSTREL_WAYLAND_COMPOSITOR_PID"
  status=0
  wait "$demo" || status=$?
  echo "$status" >"$2/status"
' _ "$player" "$work" || true
status=$(cat "$work/status" 2>/dev/null || echo none)
if [ "$status" != 1 ] || ! grep -q "the compositor ended the connection" "$work/err" ||
   ! grep -q "recorded in" "$work/out" || ! [ -s "$work/run.gif" ] ||
   ! grep -q "ostrel wayland backend WaylandBackend: .*ended the connection" "$work/err"; then
  echo "the demo did not end cleanly when the compositor went away (status $status):" >&2
  cat "$work/out" "$work/err" >&2
  exit 1
fi
