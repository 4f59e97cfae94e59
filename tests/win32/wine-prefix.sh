#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests share (WINEPREFIX) unless it is there: a 64-bit prefix
# with its 32-bit half (WoW64), so both bitnesses run in it, each with its own view of the registry.
# Usage: wine-prefix.sh WINE64
set -uo pipefail
wine64=$1
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: run scripts/windows-test.sh, or set DISPLAY to an X server without a window manager" >&2
  exit 1
fi
# Marked when complete: a prefix whose making was cut short is made again.
ready=$WINEPREFIX/.ostrel-prefix-ready
[ -f "$ready" ] && exit 0
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
# wineboot returns before the prefix's services are up; a script client started too early prints nothing.
WINEARCH=win64 timeout 180 "$wine64" wineboot -i >/dev/null 2>&1 && timeout 120 wineserver -w || {
  echo "wineboot could not make the prefix $WINEPREFIX" >&2
  exit 1
}
# Without a window manager, managed windows make every message box wait seconds to close.
timeout 60 "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || {
  echo "could not make Wine's windows unmanaged in $WINEPREFIX" >&2
  exit 1
}
# A program that crashes ends with its backtrace on standard error, not in a dialog nobody closes.
timeout 60 "$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
touch "$ready"
echo "Wine prefix ready: $WINEPREFIX"
