#!/usr/bin/env bash
# The Windows build under Wine: builds the component DLL, the stand-in kit DLL and the C++ test host
# with mingw-w64, makes a fresh Wine prefix inside the build tree, starts a private Xvfb (1280x1024,
# 96 dpi, no window manager), registers both DLLs with regsvr32, runs the VBScript client under
# cscript and the test host, plays the example scenarios with ostrel-check.exe on the real window
# against a native headless build of the player, unregisters and checks that nothing of ours is
# left in the registry. Everything it makes stays under build/mingw (the build of `cmake --preset mingw`).
# Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/mingw

# CMake and the GoogleTest sources (built here with mingw-w64) come with the core packages, and so do
# nlohmann/json (header-only, used by both players) and giflib (the native headless player).
have_core() {
  command -v cmake >/dev/null && command -v g++ >/dev/null && [ -d /usr/src/googletest ] &&
    [ -f /usr/include/nlohmann/json.hpp ] && [ -f /usr/include/gif_lib.h ]
}
scripts/install-deps.sh windows && { have_core || scripts/install-deps.sh core; } ||
  { echo "could not install the mingw-w64 toolchain, Wine, Xvfb, CMake and GoogleTest (scripts/install-deps.sh)" >&2
    exit 1; }

passed=0
failed=0
check() { # name, status
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "== $1: passed"
  else failed=$((failed + 1)); echo "== $1: FAILED"; fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

mkdir -p "$build"
cmake --preset mingw >"$build/configure.log" 2>&1 &&
  cmake --build --preset mingw -j"$(nproc 2>/dev/null || echo 2)"
status=$?
check "Windows build (mingw-w64, warnings as errors)" $status
[ $status -eq 0 ] || { [ -f "$build/configure.log" ] && tail -20 "$build/configure.log"; finish; }

wine=$(command -v wine64 || true)
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -n "$wine" ] || { echo "wine64 is missing (scripts/install-deps.sh windows)"; check "Wine" 1; finish; }
export WINEPREFIX=$build/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
run() { timeout 180 "$wine" "$@"; }

rm -rf "$WINEPREFIX"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$build/display" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  timeout 20 wineserver -k >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$build/display" ] && break; sleep 0.1; done
[ -s "$build/display" ] || { echo "Xvfb did not start"; check "Xvfb" 1; finish; }
export DISPLAY=:$(cat "$build/display")

# Without a window manager, managed windows make every message box wait seconds to close.
# wineboot returns before the prefix's services are up; a script client started too early prints nothing.
run wineboot -i >/dev/null 2>&1 && timeout 120 wineserver -w &&
  run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
check "fresh Wine prefix in build/mingw/prefix" $?

winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
component=$(winpath "$build/win32/XOstrelHeader_Check.dll")
kit=$(winpath "$build/win32/HmiKitStandIn.dll")

run regsvr32 /s "$component"; check "regsvr32 XOstrelHeader_Check.dll" $?
run regsvr32 /s "$kit"; check "regsvr32 HmiKitStandIn.dll" $?

output=$(run cscript //nologo "$(winpath "$root/tests/win32/CCheck.vbs")" "$(winpath "$root/assets")" 2>&1 | tr -d '\r')
status=$?
echo "$output"
# Wine's cscript ends with 0 after a script error too: the script's last line tells it ran through.
[ $status -eq 0 ] && grep -q "ran to its end" <<<"$output"
check "VBScript client under cscript" $?

OSTREL_ASSETS_FOLDER=$(winpath "$root/assets") run "$build/win32/ostrel-win32-tests.exe" 2>&1 | tr -d '\r' |
  tee "$build/test-host.log"
host=${PIPESTATUS[0]}
ran_passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$build/test-host.log")
ran_failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$build/test-host.log")
if [ -n "$ran_passed" ]; then
  passed=$((passed + ran_passed))
  failed=$((failed + ${ran_failed:-0}))
  [ $host -eq 0 ] || [ -n "$ran_failed" ] || check "C++ test host exit status" 1
else
  check "C++ test host (ended before its summary)" 1
fi

# The player needs no registration: the component is linked in. Compared with the headless
# backend of a native build (kept under build/mingw too, without tests or the Linux backend).
native=$build/native
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_LINUX_BACKEND=OFF \
  -DOSTREL_WERROR=ON >"$native.configure.log" 2>&1 &&
  cmake --build "$native" -j"$(nproc 2>/dev/null || echo 2)" --target ostrel-check >"$native.build.log" 2>&1
status=$?
check "native ostrel-check for the headless side" $status
if [ $status -eq 0 ]; then
  for scenario in "$root"/examples/*.scenario "$root"/tests/scenarios/placement/*.scenario; do
    tests/win32/same-state-as-headless.sh "$native/apps/ostrel-check/ostrel-check" "$wine" \
      "$build/apps/ostrel-check/ostrel-check.exe" "$scenario"
    # Kept before the check's own arguments run a command of their own.
    status=$?
    check "$(basename "$scenario"): same state lines on the Win32 window as headless" $status
  done
else
  tail -20 "$native.configure.log" "$native.build.log" 2>/dev/null
fi

run regsvr32 /s /u "$component"; check "regsvr32 /u XOstrelHeader_Check.dll" $?
run regsvr32 /s /u "$kit"; check "regsvr32 /u HmiKitStandIn.dll" $?
# Unregistering what is no longer registered succeeds, so an uninstaller may run twice.
run regsvr32 /s /u "$component"; check "regsvr32 /u XOstrelHeader_Check.dll again" $?
run regsvr32 /s /u "$kit"; check "regsvr32 /u HmiKitStandIn.dll again" $?

# Nothing of ours is left: no ProgID, and none of our GUIDs as class, interface or type library.
left=0
for progid in XOstrelHeader_Check.CCheck HmiKitLib.KitVariables HmiKitLib.KitFileNames HmiKitLib.KitErrMessage; do
  if run reg query "HKCR\\$progid" >/dev/null 2>&1; then echo "left in the registry: HKCR\\$progid"; left=1; fi
done
for guid in $(grep -ohiE 'uuid\([0-9a-f-]{36}\)' win32/component/*.idl win32/kit/*.idl | cut -c6-41); do
  for hive in CLSID Interface TypeLib; do
    if run reg query "HKCR\\$hive\\{$guid}" >/dev/null 2>&1; then echo "left in the registry: HKCR\\$hive\\{$guid}"; left=1; fi
  done
done
check "registry clean after unregistering" $left

finish
