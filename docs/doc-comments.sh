#!/bin/sh
# Doxygen's input filter: a header written with plain // comments (no ///) has them read as its
# documentation, the comment under its #pragma as the file's, so that the API reference holds
# every public header a host uses.
# Usage (FILTER_PATTERNS): docs/doc-comments.sh HEADER
if grep -q '///' "$1"; then
  cat "$1"
else
  sed -e 's|^\([[:space:]]*\)// |\1/// |' -e 's|^\([[:space:]]*\)//$|\1///|' "$1" |
    awk 'NR == 2 && /^\/\/\/ / { print "/// @file" } { print }'
fi
