#!/bin/sh
# Makes the packages CPack 3.25 wrote what Debian's are, before cpack copies them out:
# - a package that runs ldconfig by trigger (packaging/triggers) has no maintainer scripts; CPack
#   writes a postinst and postrm calling ldconfig for any package with libraries, and these go;
# - each package gets its Multi-Arch field (packaging/multi-arch);
# - the binaries lose their .comment and .note sections, as dh_strip strips them;
# - the libraries' package gets its symbols file, from packaging/<package>.symbols and what the
#   libraries export (packaging/update-symbols.sh writes that file; a symbol lost is told);
# - a -dbgsym package (.ddeb) gets md5sums that name its files by their place in the package
#   (CPack writes its build paths there), debug files that are not executable, and the documents
#   of the package the symbols belong to, through usr/share/doc/<package>-dbgsym -> <package>;
# - every file's time is that of packaging/changelog's top entry, so the same build gives the
#   same bytes.
# Usage: packaging/fix-packages.sh PACKAGE.deb|PACKAGE.ddeb...
set -eu
packaging=$(cd "$(dirname "$0")" && pwd)
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$packaging/changelog" -STimestamp)
export SOURCE_DATE_EPOCH

# Only the scripts CPack writes: set -e, and ldconfig on configure or remove.
only_ldconfig() { # SCRIPT
  ! grep -v -E '^(#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]; then|[[:space:]]*ldconfig|fi|)$' "$1"
}

is_elf() { # FILE
  [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]
}

for package in "$@"; do
  work=$(mktemp -d)
  dpkg-deb --raw-extract "$package" "$work/p"
  name=$(dpkg-deb --field "$package" Package)
  case $package in
  *.ddeb)
    mkdir -p "$work/p/usr/share/doc"
    ln -sfn "${name%-dbgsym}" "$work/p/usr/share/doc/$name"
    find "$work/p/usr/lib/debug" -type f -exec chmod 0644 {} +
    ;;
  *)
    if grep -qx 'activate-noawait ldconfig' "$work/p/DEBIAN/triggers" 2>/dev/null; then
      for script in postinst postrm; do
        [ -e "$work/p/DEBIAN/$script" ] || continue
        if ! only_ldconfig "$work/p/DEBIAN/$script"; then
          echo "fix-packages.sh: $package: its $script does more than ldconfig; not removed" >&2
          exit 1
        fi
        rm "$work/p/DEBIAN/$script"
      done
    fi
    find "$work/p/usr" -type f | sort | while read -r file; do
      if is_elf "$file"; then
        objcopy --remove-section=.comment --remove-section=.note "$file"
      fi
    done
    if [ -e "$packaging/$name.symbols" ]; then
      version=$(dpkg-deb --field "$package" Version)
      # New symbols are written in with this version; one of the file that is gone is told here,
      # and the install test fails on any difference (an ABI break needs a new SONAME).
      (cd "$work" && dpkg-gensymbols -q -c0 -p"$name" -P"$work/p" -v"${version%-*}" \
        -I"$packaging/$name.symbols" -O"$work/p/DEBIAN/symbols")
      if ! (cd "$work" && dpkg-gensymbols -q -c1 -p"$name" -P"$work/p" -v"${version%-*}" \
        -I"$packaging/$name.symbols" -O"$work/check" >/dev/null 2>&1); then
        echo "fix-packages.sh: $name lost symbols of packaging/$name.symbols: an ABI break needs a new" \
             "SONAME; if meant before a release, run packaging/update-symbols.sh BUILD" >&2
      fi
      chmod 0644 "$work/p/DEBIAN/symbols"
    fi
    ;;
  esac
  multi_arch=$(awk -v name="$name" '$1 == name { print $2 }' "$packaging/multi-arch")
  if [ -n "$multi_arch" ]; then
    sed -i '/^Multi-Arch:/d' "$work/p/DEBIAN/control"
    sed -i "/^Architecture:/a Multi-Arch: $multi_arch" "$work/p/DEBIAN/control"
  fi
  (cd "$work/p" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$work/p/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -Zgzip --build "$work/p" "$package" >/dev/null
  rm -rf "$work"
done
