#!/bin/sh
# Writes packaging/<libraries' package>.symbols from a build's libraries: after a change of the
# exported symbols that is meant (new symbols; lost ones only with a new SONAME).
# Usage: packaging/update-symbols.sh BUILD
set -eu
build=${1:?usage: packaging/update-symbols.sh BUILD}
packaging=$(cd "$(dirname "$0")" && pwd)
version=$(sed -n 's/^project(OstrelHeader_Check VERSION \([0-9.]*\).*/\1/p' "$packaging/../CMakeLists.txt")
name=libostrel-header-check${version%%.*}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/p cmake --install "$build" --component runtime --prefix /usr >/dev/null
(cd "$work" && dpkg-gensymbols -q -p"$name" -P"$work/p" -v"$version" -O"$work/symbols")
# Each library's entry names the -dev package, so a package built against it gets the right dependency.
sed '/^[^ *#|]/a * Build-Depends-Package: libostrel-header-check-dev' "$work/symbols" >"$packaging/$name.symbols"
echo "wrote packaging/$name.symbols: $(grep -c '^ ' "$packaging/$name.symbols") symbols"
