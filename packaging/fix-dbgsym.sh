#!/bin/sh
# Makes CPack's -dbgsym packages (.ddeb) what Debian's are: md5sums that name the files by
# their place in the package (CPack 3.25 writes its build paths there), and the documents of the
# package the symbols belong to, through usr/share/doc/<package>-dbgsym -> <package>.
# Usage: packaging/fix-dbgsym.sh PACKAGE.ddeb...
set -eu
for ddeb in "$@"; do
  work=$(mktemp -d)
  dpkg-deb --raw-extract "$ddeb" "$work/p"
  package=$(dpkg-deb --field "$ddeb" Package)
  mkdir -p "$work/p/usr/share/doc"
  ln -sfn "${package%-dbgsym}" "$work/p/usr/share/doc/$package"
  (cd "$work/p" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$work/p/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -Zgzip --build "$work/p" "$ddeb" >/dev/null
  rm -rf "$work"
done
