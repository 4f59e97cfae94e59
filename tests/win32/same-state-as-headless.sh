#!/usr/bin/env bash
# Plays a scenario with the native player on the headless backend and with the Windows player on a
# real window under Wine, and expects the same state lines: the real window must not change what
# the component does.
# Usage: same-state-as-headless.sh NATIVE_PLAYER WINE WINDOWS_PLAYER SCENARIO
# (WINEPREFIX and DISPLAY as scripts/windows-test.sh sets them up.)
set -uo pipefail
native=$1
wine=$2
windows_player=$3
scenario=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
root=$(cd "$(dirname "$0")/../.." && pwd)

headless=$("$native" play "$scenario")
status=$?
[ $status -eq 0 ] || { echo "the headless player ended with status $status on $scenario" >&2; exit 1; }

# Nobody is there to press OK: each box is confirmed after 200 ms, well within the window's
# 500 ms timer, so no tick falls into the time a box is open (headless shows boxes in no time).
on_window=$(OSTREL_CONFIRM_MESSAGES_AFTER_MS=200 timeout 120 "$wine" "$windows_player" play --backend win32 \
  "$("$wine" winepath -w "$scenario" 2>/dev/null | tr -d '\r')" | tr -d '\r')
status=$?
[ $status -eq 0 ] || { echo "the Windows player ended with status $status on $scenario" >&2; exit 1; }

# One honest difference, normalised on the Windows side only: a message box names the picture by
# its Wine drive path (Z: is the Unix root).
normalised=()
while IFS= read -r line; do
  line=${line//"'Z:$root/"/"'$root/"}
  normalised+=("$line")
done <<<"$on_window"
on_window=$(printf '%s\n' "${normalised[@]}")

if [ "$headless" != "$on_window" ]; then
  diff <(tr ',' '\n' <<<"$headless") <(tr ',' '\n' <<<"$on_window") >&2
  echo "the state lines differ between the headless backend and the Win32 window for $scenario" >&2
  exit 1
fi
echo "$(grep -c . <<<"$headless") state lines the same on the Win32 window as headless: $scenario"
