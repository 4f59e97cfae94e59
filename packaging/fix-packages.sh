#!/bin/sh
# Makes the packages CPack 3.25 wrote what Debian's are, before cpack copies them out:
# - a package that runs ldconfig by trigger (packaging/triggers) has no maintainer scripts; CPack
#   writes a postinst and postrm calling ldconfig for any package with libraries, and these go;
# - a -dbgsym package (.ddeb) gets md5sums that name its files by their place in the package
#   (CPack writes its build paths there), and the documents of the package the symbols belong to,
#   through usr/share/doc/<package>-dbgsym -> <package>.
# Usage: packaging/fix-packages.sh PACKAGE.deb|PACKAGE.ddeb...
set -eu

# Only the scripts CPack writes: set -e, and ldconfig on configure or remove.
only_ldconfig() { # SCRIPT
  ! grep -v -E '^(#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]; then|[[:space:]]*ldconfig|fi|)$' "$1"
}

for package in "$@"; do
  work=$(mktemp -d)
  dpkg-deb --raw-extract "$package" "$work/p"
  case $package in
  *.ddeb)
    name=$(dpkg-deb --field "$package" Package)
    mkdir -p "$work/p/usr/share/doc"
    ln -sfn "${name%-dbgsym}" "$work/p/usr/share/doc/$name"
    (cd "$work/p" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$work/p/DEBIAN/md5sums"
    ;;
  *)
    if ! grep -qx 'activate-noawait ldconfig' "$work/p/DEBIAN/triggers" 2>/dev/null; then
      rm -rf "$work"
      continue
    fi
    for script in postinst postrm; do
      [ -e "$work/p/DEBIAN/$script" ] || continue
      if ! only_ldconfig "$work/p/DEBIAN/$script"; then
        echo "fix-packages.sh: $package: its $script does more than ldconfig; not removed" >&2
        exit 1
      fi
      rm "$work/p/DEBIAN/$script"
    done
    ;;
  esac
  dpkg-deb --root-owner-group -Zgzip --build "$work/p" "$package" >/dev/null
  rm -rf "$work"
done
