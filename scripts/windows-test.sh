#!/usr/bin/env bash
# The Windows build under Wine, both bitnesses: builds the component DLL, the stand-in kit DLL, the
# C++ test host and the player for x64 (preset mingw) and x86 (preset mingw32), starts a private
# Xvfb (1280x1024, 96 dpi, no window manager), and runs each tree's CTest tests in one fresh Wine
# prefix (64-bit with its 32-bit half): register, the VBScript client, the test host, the scenarios
# on the Win32 window, a host of the other bitness, unregister, the registry in both views.
# Without wine32 the x86 tests are skipped and say so. Everything stays under build/.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# CMake and the GoogleTest sources (built here with mingw-w64) come with the core packages, and so
# does nlohmann/json (header-only, used by the player).
have_core() {
  command -v cmake >/dev/null && command -v g++ >/dev/null && [ -d /usr/src/googletest ] &&
    [ -f /usr/include/nlohmann/json.hpp ]
}
scripts/install-deps.sh windows && { have_core || scripts/install-deps.sh core; } ||
  { echo "could not install the mingw-w64 toolchains, Wine, Xvfb, CMake and GoogleTest (scripts/install-deps.sh)" >&2
    exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p build
for preset in mingw mingw32; do
  # The presets build with Ninja; a tree an earlier run made with make is made anew.
  [ -f "build/$preset/Makefile" ] && rm -rf "build/$preset"
  if ! { cmake --preset $preset >"build/$preset.configure.log" 2>&1 || { tail -20 "build/$preset.configure.log"; false; }; } ||
     ! cmake --build --preset $preset -j"$jobs"; then
    echo "the $preset build (mingw-w64, warnings as errors) failed" >&2
    exit 1
  fi
done

# The tests make the prefix when it is missing; made afresh for every run of this script.
export WINEPREFIX=$root/build/wine
rm -rf "$WINEPREFIX"
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  timeout 20 wineserver -k >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$display_file")

# One at a time: the tests share the prefix and the screen.
status=0
for preset in mingw mingw32; do
  ctest --preset $preset || status=1
done
exit $status
