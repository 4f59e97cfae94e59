#!/usr/bin/env bash
# Rewrites the state lines each example and each placement scenario must print (NAME.expected beside
# NAME.scenario), for a change that is meant to change them; the tests compare against these files.
# Review the result with git diff before committing it. Messages name pictures by their full path:
# the files hold the assets folder as <assets>, so they read the same on every machine.
# Usage: scripts/update-expected.sh [OSTREL_CHECK]
# (without OSTREL_CHECK, ostrel-check is built with the preset "default" and that one is used)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
player=${1:-}
if [ -z "$player" ]; then
  if ! { cmake --preset default >/dev/null && cmake --build --preset default --target ostrel-check >/dev/null; }; then
    echo "ostrel-check did not build; see the messages above, or name a built one: $0 OSTREL_CHECK" >&2
    exit 1
  fi
  player=build/default/apps/ostrel-check/ostrel-check
fi

written=0
for scenario in examples/*.scenario tests/scenarios/placement/*.scenario; do
  expected=${scenario%.scenario}.expected
  if ! lines=$("$player" play --assets "$root/assets" "$scenario"); then
    echo "$scenario did not play to its end; $expected is left as it was" >&2
    exit 1
  fi
  printf '%s\n' "${lines//"$root/assets"/<assets>}" >"$expected"
  written=$((written + 1))
done
echo "$written files of expected state lines written; git diff shows what changed"
