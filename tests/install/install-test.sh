#!/usr/bin/env bash
# The package as a panel builder gets it: a build of its own (no tests, or the configured tree
# OSTREL_INSTALL_TEST_BUILD names), installed into a temporary
# prefix that is then moved, the installed ostrel-check run with that build tree out of the way,
# nothing installed naming the source tree, the example host built against the prefix with
# find_package and run headless, on Xvfb and on the words of the installed plc-sim, the Qt 6 and
# GTK 4 hosts built against it and run on Xvfb, and the README's embedding code compiled against it
# with pkg-config. Then the Debian packages of the same
# build (cpack), checked by lintian (no error, and no warning that packaging/lintian does not name),
# by hardening-check on every binary, for their Multi-Arch fields, their symbols file and the
# documents the help texts name, and made a second time to the same bytes.
# With OSTREL_TEST_DEB=1 and as root (CI) also: the packages installed with apt-get, the example
# host built against the -dev package with find_package and with pkg-config and run, the manual
# pages, the bash completion and the documents used, and all of them purged with nothing left.
# Everything it makes stays under build/install-test (or OSTREL_INSTALL_TEST_DIR). Ends with
# "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=${OSTREL_INSTALL_TEST_DIR:-$root/build/install-test}
# OSTREL_INSTALL_TEST_BUILD: a tree configured already (scripts/test.sh gives build/ci, the default
# preset with warnings as errors), built and packaged as it is instead of a tree of its own.
given_build=${OSTREL_INSTALL_TEST_BUILD:-}
build=$work/build
[ -n "$given_build" ] && build=$(realpath -m "$given_build")
jobs=${OSTREL_JOBS:-$(nproc 2>/dev/null || echo 2)}

passed=0
failed=0
check() { # name, status
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "== $1: passed"
  else failed=$((failed + 1)); echo "== $1: FAILED"; fi
}
finish() {
  [ -d "$build.aside" ] && mv "$build.aside" "$build"
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

# The manual pages and the bash completion the tools package holds: MANDIR COMPLETION WHERE.
manual_and_completion() {
  local page status=0 completed
  for page in ostrel-check ostrel-check-play ostrel-check-snapshot ostrel-check-demo ostrel-check-plc-sim \
      ostrel-check-plc-check ostrel-check-journal; do
    zcat "$1/$page.1.gz" 2>/dev/null | grep -q '^\.SH OPTIONS' || { echo "no manual page $page(1) in $1"; status=1; }
  done
  check "$3: a manual page for ostrel-check and each command" $status
  # shellcheck disable=SC1090
  completed=$(source "$2" && COMP_WORDS=(ostrel-check demo --lang "") COMP_CWORD=3 && _ostrel_check &&
    echo "${COMPREPLY[*]}")
  [ "$completed" = "de en ar" ]
  check "$3: bash completion of 'ostrel-check demo --lang <TAB>' gives de en ar" $?
}

rm -rf "$work/prefix" "$work/moved" "$work/host" "$work/out"
mkdir -p "$work/out"
# Built as the README builds it: the project's own flags are Debian's hardening flags, with debug
# information for the -dbgsym packages in which the source tree's path is mapped away.
if [ -n "$given_build" ]; then
  [ -f "$build/CMakeCache.txt" ] >"$work/configure.log" 2>&1 || echo "$build is not configured" >"$work/configure.log"
else
  generator=(-G "Unix Makefiles")
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  # A tree an earlier run configured with the other generator is made anew.
  grep -qx "CMAKE_GENERATOR:INTERNAL=${generator[1]}" "$build/CMakeCache.txt" 2>/dev/null || rm -rf "$build"
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TESTS=OFF -DOSTREL_WERROR=ON \
    >"$work/configure.log" 2>&1
fi &&
  cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1
status=$?
check "package build ($build)" $status
[ $status -eq 0 ] || { tail -n 20 "$work/configure.log" "$work/build.log"; finish; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1
check "cmake --install into a temporary prefix" $?
# Nothing may lead back to where it was built or installed: the prefix moves, the build goes aside.
mv "$work/prefix" "$work/moved" && mv "$build" "$build.aside"
check "build tree out of the way" $?
installed=$work/moved/bin/ostrel-check

# Nothing installed names the tree it was built from, this build or the prefix before it moved.
grep -rlF -e "$root/" -e "$work/" "$work/moved/bin" "$work/moved/lib" >"$work/out/tied.txt"
[ $? -eq 1 ]
check "nothing installed names the source tree" $?
[ -s "$work/out/tied.txt" ] && cat "$work/out/tied.txt"

"$installed" --version | grep -q "^ostrel-check [0-9]"
check "installed ostrel-check --version" $?
"$installed" snapshot --out "$work/out/snapshot.png" && [ -s "$work/out/snapshot.png" ]
check "installed ostrel-check snapshot" $?
"$installed" demo --headless --seconds 2 --out "$work/out/demo"
check "installed ostrel-check demo --headless" $?

cmake -S examples/host -B "$work/host" -DCMAKE_PREFIX_PATH="$work/moved" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/host.log" 2>&1 &&
  cmake --build "$work/host" >>"$work/host.log" 2>&1
status=$?
check "examples/host builds against the prefix with find_package" $status
if [ $status -eq 0 ]; then
  "$work/host/panel-host" --headless
  check "example host, headless" $?
  scripts/with-x11.sh "$work/host/panel-host"
  check "example host on Xvfb" $?
  # Its status words from the installed simulated controller, on a free port of the loopback address.
  "$installed" plc-sim --port 0 >"$work/out/plc-sim.log" 2>&1 &
  simulator=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^plc-sim: .* serves Modbus TCP on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/out/plc-sim.log")
    [ -n "$port" ] && break
    sleep 0.05
  done
  "$work/host/panel-host" --headless --plc "127.0.0.1:$port" >"$work/out/host-plc.log" 2>&1 &&
    grep -q "^panel-host: read from the controller: aktuell 0x" "$work/out/host-plc.log"
  status=$?
  check "example host --plc, reading the installed plc-sim" $status
  [ $status -eq 0 ] || cat "$work/out/plc-sim.log" "$work/out/host-plc.log"
  kill -TERM "$simulator" && wait "$simulator"
else
  tail -n 20 "$work/host.log"
fi
# A host written for 1.0 is refused: 2.0 changed what hosts call.
mkdir -p "$work/host-1.0"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(Old LANGUAGES CXX)\nfind_package(OstrelHeaderCheck 1.0 REQUIRED)\n' \
  >"$work/host-1.0/CMakeLists.txt"
cmake -S "$work/host-1.0" -B "$work/host-1.0/build" -DCMAKE_PREFIX_PATH="$work/moved" >"$work/host-1.0.log" 2>&1
[ $? -ne 0 ] && grep -q 'compatible with requested version "1.0"' "$work/host-1.0.log"
check "find_package(OstrelHeaderCheck 1.0) refuses 2.0" $?
# The README's embedding excerpt compiles as written, with the flags pkg-config gives.
awk '/^## Embedding/ { section = 1 } section && /^```cpp/ { copy = 1; next } copy && /^```/ { exit } copy' \
  README.md >"$work/readme-excerpt.cpp"
pcdir=$(dirname "$(find "$work/moved" -name ostrel-header-check.pc | head -1)")
PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs ostrel-header-check >"$work/pkg-config.flags" &&
  c++ -std=c++20 -Wall -Wextra -Werror -o "$work/readme-excerpt" "$work/readme-excerpt.cpp" \
    $(cat "$work/pkg-config.flags") >"$work/readme-excerpt.log" 2>&1
status=$?
check "the README's embedding code compiles against the prefix (pkg-config)" $status
[ $status -eq 0 ] || tail -n 20 "$work/readme-excerpt.log"
# The Qt 6 host finds the package with find_package, the GTK 4 host with pkg-config; each then shows
# a stop on Xvfb (their runs on Weston and sway are CTest's, label hosts).
for toolkit in qt gtk; do
  rm -rf "$work/$toolkit-host"
  PKG_CONFIG_PATH=$pcdir cmake -S "examples/$toolkit-host" -B "$work/$toolkit-host" -DCMAKE_PREFIX_PATH="$work/moved" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/$toolkit-host.log" 2>&1 &&
    cmake --build "$work/$toolkit-host" >>"$work/$toolkit-host.log" 2>&1 &&
    QT_QPA_PLATFORM=xcb GDK_BACKEND=x11 GSK_RENDERER=cairo \
      scripts/with-x11.sh "$work/$toolkit-host/$toolkit-host" --seconds 1 >>"$work/$toolkit-host.log" 2>&1
  status=$?
  check "examples/$toolkit-host builds against the prefix and shows a stop on Xvfb" $status
  [ $status -eq 0 ] || tail -n 20 "$work/$toolkit-host.log"
done
mv "$build.aside" "$build"
manual_and_completion "$build/cli-docs/man1" "$build/cli-docs/completions/ostrel-check" "build"

rm -f "$build"/*.deb "$build"/*.ddeb
(cd "$build" && cpack >"$work/cpack.log" 2>&1)
status=$?
packages=(libostrel-header-check2 ostrel-header-check-data libostrel-header-check-dev ostrel-check
  ostrel-header-check-doc)
debs=()
for package in "${packages[@]}"; do
  deb=$(ls "$build/${package}"_*.deb 2>/dev/null | head -1)
  [ -n "$deb" ] && debs+=("$deb")
done
[ $status -eq 0 ] && [ ${#debs[@]} -eq ${#packages[@]} ] && ls "$build"/*-dbgsym_*.ddeb >/dev/null 2>&1
check "cpack: the ${#packages[@]} packages and their -dbgsym packages" $?
[ ${#debs[@]} -eq ${#packages[@]} ] || { tail -n 20 "$work/cpack.log"; finish; }
lintian --fail-on error,warning "$build"/*.deb "$build"/*.ddeb >"$work/lintian.log" 2>&1
status=$?
check "lintian: no error, every warning fixed or overridden with its reason" $status
[ $status -eq 0 ] || grep -E '^[EW]:' "$work/lintian.log"

# The packages' files, unpacked.
rm -rf "$work/unpacked" && mkdir -p "$work/unpacked"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$work/unpacked"; done
elves=()
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && elves+=("$file")
done < <(find "$work/unpacked" -type f -print0 | sort -z)
# Every binary hardened (hardening-check): stack protector, relro, immediate binding, PIE for the
# program. Not asked of every file: control-flow protection, which Debian 12's C start files do
# not carry, so no binary linked with them shows it; and fortified calls, of which a file in which
# the compiler found no call to check has none to show. The program and the component library,
# which copy strings and buffers, must show them.
status=0
[ ${#elves[@]} -ge 9 ] || { echo "only ${#elves[@]} binaries in the packages"; status=1; }
for file in "${elves[@]}"; do
  wrong=""
  hardening-check --nocfprotection --nofortify "$file" >"$work/hardening.log" 2>&1 ||
    wrong=$(sed 1d "$work/hardening.log" | grep -v -E ': yes|\(ignored\)|^ (Fortify|Control flow)' | tr '\n' ' ')
  case $file in
  */bin/ostrel-check | */libostrel-component.so.*)
    grep -q '^ Fortify Source functions: yes' "$work/hardening.log" || wrong+=" no fortified calls" ;;
  esac
  readelf -d "$file" | grep -q -E 'RUNPATH|RPATH' && wrong+=" a RUNPATH"
  [ -z "$wrong" ] || { echo "${file#"$work/unpacked"}: $wrong"; status=1; }
done
check "hardening-check: every binary in the packages (${#elves[@]}) hardened, none with a RUNPATH" $status

# The Multi-Arch field packaging/multi-arch gives each package and each -dbgsym package.
status=0
for deb in "${debs[@]}" "$build"/*.ddeb; do
  name=$(dpkg-deb --field "$deb" Package)
  want=$(awk -v name="$name" '$1 == name { print $2 }' packaging/multi-arch)
  got=$(dpkg-deb --field "$deb" Multi-Arch | grep -v '^no$')
  [ "$got" = "$want" ] || { echo "$name: Multi-Arch '$got', packaging/multi-arch says '$want'"; status=1; }
done
for package in ostrel-header-check-data ostrel-header-check-doc; do
  [ "$(dpkg-deb --field "$build/${package}"_*.deb Architecture)" = all ] || { echo "$package is not arch all"; status=1; }
done
check "Multi-Arch: same for the libraries and their -dev, foreign for the rest; data and documents arch all" $status

# The symbols file lists exactly what the libraries export (-c4: nothing lost, nothing new).
rm -rf "$work/symbols" && mkdir -p "$work/symbols"
dpkg-deb -x "${debs[0]}" "$work/symbols/p"
(cd "$work/symbols" && dpkg-gensymbols -q -c4 -plibostrel-header-check2 -P"$work/symbols/p" -v2.0.0 \
  -I"$root/packaging/libostrel-header-check2.symbols" -O"$work/symbols/out") >"$work/symbols.log" 2>&1
status=$?
check "the symbols file lists exactly the exported symbols (else packaging/update-symbols.sh)" $status
[ $status -eq 0 ] || head -n 30 "$work/symbols.log"

# Every document a help text or a manual page names under the doc package's folder is in it.
docdir=/usr/share/doc/ostrel-header-check-doc
named=$( { "$installed" --help; for command in play snapshot demo plc-sim plc-check journal; do
  "$installed" "$command" --help; done; zcat "$build"/cli-docs/man1/*.gz; } 2>/dev/null |
  sed 's/\\-/-/g' | grep -o "$docdir/[A-Za-z0-9._/-]*[A-Za-z0-9]" | sort -u)
status=0
[ -n "$named" ] || { echo "no help text names a document in $docdir"; status=1; }
for document in $named; do
  [ -f "$work/unpacked$document" ] || { echo "named but not packaged: $document"; status=1; }
done
check "every document a help text or manual page names is in ostrel-header-check-doc ($(echo $named | wc -w))" $status

# The same build packaged again gives the same bytes.
mkdir -p "$work/first" && rm -f "$work/first"/* && cp "$build"/*.deb "$build"/*.ddeb "$work/first/"
(cd "$build" && cpack >"$work/cpack-again.log" 2>&1)
status=$?
for first in "$work/first"/*; do
  cmp -s "$first" "$build/$(basename "$first")" || { echo "differs: $(basename "$first")"; status=1; }
done
check "two cpack runs give identical packages" $status

if [ "${OSTREL_TEST_DEB:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@" >>"$work/apt.log" 2>&1; }
  : >"$work/apt.log"
  apt_get install "${debs[@]}"
  check "apt-get install the packages" $?
  (cd / && ostrel-check demo --headless --seconds 2 --out "$work/out/deb-demo")
  check "the package's ostrel-check demo --headless" $?
  manual_and_completion /usr/share/man/man1 /usr/share/bash-completion/completions/ostrel-check "installed"
  status=0
  for document in $named; do [ -f "$document" ] || { echo "not installed: $document"; status=1; }; done
  check "every document the installed help names is on the system" $status

  cmake -S examples/host -B "$work/host-deb" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" \
    >"$work/host-deb.log" 2>&1 && cmake --build "$work/host-deb" >>"$work/host-deb.log" 2>&1 &&
    grep -q "^OstrelHeaderCheck_DIR:PATH=/usr/lib/" "$work/host-deb/CMakeCache.txt"
  status=$?
  check "examples/host builds against the -dev package with find_package" $status
  [ $status -eq 0 ] || tail -n 20 "$work/host-deb.log"
  [ $status -eq 0 ] && "$work/host-deb/panel-host" --headless
  check "that example host runs, headless" $?
  c++ -std=c++20 -Wall -Wextra -Werror -o "$work/host-deb/readme-excerpt" "$work/readme-excerpt.cpp" \
    $(pkg-config --cflags --libs ostrel-header-check) >"$work/readme-excerpt-deb.log" 2>&1 &&
    scripts/with-x11.sh "$work/host-deb/readme-excerpt"
  status=$?
  check "the README's embedding code builds against the -dev package with pkg-config and runs on Xvfb" $status
  [ $status -eq 0 ] || tail -n 20 "$work/readme-excerpt-deb.log"

  apt_get purge "${packages[@]}"
  check "apt-get purge the packages" $?
  # Every file the packages held is gone, and so are their libraries from the loader's cache.
  left=$(for deb in "${debs[@]}"; do dpkg-deb --fsys-tarfile "$deb" | tar -t; done | sed 's|^\./|/|' |
    while read -r path; do [ "${path%/}" = "$path" ] && [ -e "$path" -o -L "$path" ] && echo "$path"; done)
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q . && left+=" package $package"
    [ -e "/usr/share/doc/$package" ] && left+=" /usr/share/doc/$package"
  done
  ldconfig -p | grep -q libostrel- && left+=" libostrel-* in the ldconfig cache"
  [ -z "$left" ]
  check "nothing of them left after the purge" $?
  [ -z "$left" ] || echo "left: $left"
else
  echo "== Debian packages: not installed (only as root with OSTREL_TEST_DEB=1, as scripts/test.sh sets it in CI)"
fi
finish
