#!/bin/sh
# Fails when the shared library LIBRARY names one of the libraries given in its NEEDED entries.
# Usage: tests/layers/NeedsNone.sh LIBRARY NAME...   (NAME: a SONAME's start, e.g. libX11.so)
set -eu
library=$1
shift
needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
status=0
for name in "$@"; do
  for entry in $needed; do
    case $entry in
    "$name"*) echo "$(basename "$library") needs $entry"; status=1 ;;
    esac
  done
done
exit $status
