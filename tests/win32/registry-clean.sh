#!/usr/bin/env bash
# After unregistering, nothing of ours is left in either view of the registry (the 32-bit and the
# 64-bit one): no ProgID, and none of the IDLs' GUIDs as class, interface or type library.
# Usage: registry-clean.sh WINE64 IDL...
set -uo pipefail
wine64=$1
shift
ours=(XOstrelHeader_Check.CCheck HmiKitLib.KitVariables HmiKitLib.KitFileNames HmiKitLib.KitErrMessage)
for guid in $(grep -ohiE 'uuid\([0-9a-f-]{36}\)' "$@" | cut -c6-41); do
  ours+=("CLSID\\{$guid}" "Interface\\{$guid}" "TypeLib\\{$guid}")
done
left=0
for view in 32 64; do
  # One listing a folder: a query a key would start Wine a hundred times.
  keys=
  for folder in "" '\CLSID' '\Interface' '\TypeLib'; do
    listed=$(timeout 60 "$wine64" reg query "HKCR$folder" /reg:$view 2>/dev/null) ||
      { echo "could not list HKCR$folder in the $view-bit view" >&2; exit 1; }
    keys+=$(tr -d '\r' <<<"$listed" | tr '[:lower:]' '[:upper:]')$'\n'
  done
  for key in "${ours[@]}"; do
    name="HKEY_CLASSES_ROOT\\${key^^}"
    if grep -qxF "$name" <<<"$keys"; then
      echo "left in the $view-bit view of the registry: HKCR\\$key" >&2
      left=1
    fi
  done
done
[ $left -eq 0 ] && echo "nothing of ours in either view of the registry (${#ours[@]} keys each)"
exit $left
