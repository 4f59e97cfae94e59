#!/usr/bin/env bash
# Plays a scenario with the Windows player on a real window under Wine and expects the state lines
# the headless backend prints (NAME.expected beside NAME.scenario, which the native tests hold the
# headless player to): the real window must not change what the component does.
# Usage: same-state-as-headless.sh WINE WINDOWS_PLAYER SCENARIO
# (WINEPREFIX and DISPLAY as the CTest tests of the Windows build set them up.)
set -uo pipefail
wine=$1
windows_player=$2
scenario=$(cd "$(dirname "$3")" && pwd -P)/$(basename "$3")
expected=${scenario%.scenario}.expected
root=$(cd "$(dirname "$0")/../.." && pwd -P)

# Nobody is there to press OK: each box is confirmed after 50 ms. A step that shows boxes must end
# well within the window's 500 ms timer (headless shows boxes in no time): two boxes of 200 ms and
# a slow window system took longer, and the overdue tick came as an extra refresh in the next advance.
# Wine shows the Unix root as drive Z:.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
play() {
  on_window=$(OSTREL_CONFIRM_MESSAGES_AFTER_MS=50 timeout 120 "$wine" "$windows_player" play --backend win32 \
    --assets "Z:$root/assets" "Z:$scenario" 2>"$errors" | tr -d '\r')
}
play
status=$?
# Wine once ended the program it was starting with status 1 in 20 ms, without a word from either (one
# run in some four hundred): a run that printed nothing at all is started once more.
if [ $status -ne 0 ] && [ -z "$on_window" ] && [ ! -s "$errors" ]; then
  echo "the Windows player ended with status $status before it printed anything; once more" >&2
  play
  status=$?
fi
cat "$errors" >&2
[ $status -eq 0 ] || { echo "the Windows player ended with status $status on $scenario" >&2; exit 1; }

# One honest difference, normalised on the Windows side only: a message box names the picture by
# its Wine drive path (Z: is the Unix root), and the expected lines name the assets folder <assets>.
normalised=()
while IFS= read -r line; do
  line=${line//"'Z:$root/assets/"/"'<assets>/"}
  normalised+=("$line")
done <<<"$on_window"
on_window=$(printf '%s\n' "${normalised[@]}")
headless=$(cat "$expected")

if [ "$headless" != "$on_window" ]; then
  diff <(tr ',' '\n' <<<"$headless") <(tr ',' '\n' <<<"$on_window") >&2
  echo "the state lines differ between the headless backend ($expected) and the Win32 window for $scenario" >&2
  exit 1
fi
echo "$(grep -c . <<<"$headless") state lines the same on the Win32 window as headless: $scenario"
