#!/usr/bin/env bash
# Both bitnesses registered at once, as on a machine with 32-bit and 64-bit panels: each host creates
# the class from its own DLL, and unregistering the other bitness leaves this one's ProgID (one key
# for both views) working. This tree's DLL is registered already; the other's is registered here.
# Usage: side-by-side.sh WINE OTHER_WINE OTHER_DLL   (exits 77, skipped, without the other loader or DLL)
set -uo pipefail
wine=$1
other_wine=$2
other_dll=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "$other_wine" ] || [ ! -x "$other_wine" ]; then
  echo "skipped: no Wine loader of the other bitness (wine32:i386, scripts/install-deps.sh windows)"
  exit 77
fi
if [ ! -f "$other_dll" ]; then
  echo "skipped: the other bitness's DLL is not built: '$other_dll' (cmake --build --preset mingw or mingw32)"
  exit 77
fi

created() { # loader: what a host of its bitness gets
  timeout 60 "$1" cscript //nologo "Z:$here/CreateByProgId.vbs" 2>/dev/null | tr -d '\r'
}
expect() { # loader, what it must get, when
  local got
  got=$(created "$1")
  [ "$got" = "$2" ] && return 0
  echo "a host of $(basename "$1")'s bitness got '$got' instead of '$2' $3" >&2
  exit 1
}

timeout 60 "$other_wine" regsvr32 /s "$other_dll" || { echo "regsvr32 $other_dll failed" >&2; exit 1; }
expect "$wine" created "with both bitnesses registered"
expect "$other_wine" created "with both bitnesses registered"
timeout 60 "$other_wine" regsvr32 /s /u "$other_dll" || { echo "regsvr32 /u $other_dll failed" >&2; exit 1; }
expect "$wine" created "after the other bitness was unregistered"
expect "$other_wine" "error 429: ActiveX component can't create object" "after it was unregistered"
echo "both bitnesses side by side: each host creates its own; unregistering one leaves the other"
