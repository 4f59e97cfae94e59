#!/usr/bin/env bash
# Runs every test: the core and Linux backend tests with warnings as errors, the same suite under
# the address and undefined-behaviour sanitizers, the installed package, and the Windows build under Wine.
# Installs what is missing (Debian packages), configures and builds.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all || { echo "could not install the packages the tests need" >&2; exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
tally() { # name, exit status
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "== $1: passed"; else failed=$((failed + 1)); echo "== $1: FAILED"; fi
}

run_preset() {
  local preset=$1
  # The presets build with Ninja; a tree an earlier run made with make is made anew.
  [ -f "build/$preset/Makefile" ] && rm -rf "build/$preset"
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j"$jobs" &&
    scripts/with-x11.sh ctest --preset "$preset" -j"$jobs"
}

scripts/check-format.sh; tally "clang-format applied" $?
run_preset ci; tally "tests (warnings as errors)" $?
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_preset sanitize; tally "tests (address and undefined sanitizers)" $?
scripts/fuzz.sh --smoke; tally "fuzz smoke run (every target a few seconds)" $?
# The Debian package is installed on the machine only in CI, as root.
if [ -n "${CI:-}" ] && [ "$(id -u)" -eq 0 ]; then export OSTREL_TEST_DEB=1; fi
# The package is made of the ci tree, built once above.
OSTREL_INSTALL_TEST_BUILD=build/ci tests/install/install-test.sh; tally "installed package: ostrel-check, the example host, the Debian packages and lintian" $?

if [ -x scripts/windows-test.sh ]; then
  scripts/windows-test.sh; tally "Windows build under Wine" $?
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
