#!/usr/bin/env bash
# The package as a panel builder gets it: a build of its own (no tests), installed into a temporary
# prefix that is then moved, the installed ostrel-check run with that build tree out of the way,
# nothing installed naming the source tree, the example host built against the prefix with
# find_package and run headless, on Xvfb and on the words of the installed plc-sim, and the
# README's embedding code compiled against it with pkg-config.
# With OSTREL_TEST_DEB=1 and as root (CI) also: the Debian package built from the same tree,
# installed with apt-get, its ostrel-check run, and removed again.
# Everything it makes stays under build/install-test (or OSTREL_INSTALL_TEST_DIR). Ends with
# "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=${OSTREL_INSTALL_TEST_DIR:-$root/build/install-test}
build=$work/build
jobs=$(nproc 2>/dev/null || echo 2)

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

rm -rf "$work/prefix" "$work/moved" "$work/host" "$work/out"
mkdir -p "$work/out"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_WERROR=ON >"$work/configure.log" 2>&1 &&
  cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1
status=$?
check "package build (no tests)" $status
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
# The README's embedding excerpt compiles as written, with the flags pkg-config gives.
awk '/^## Embedding/ { section = 1 } section && /^```cpp/ { copy = 1; next } copy && /^```/ { exit } copy' \
  README.md >"$work/readme-excerpt.cpp"
PKG_CONFIG_PATH=$work/moved/lib/pkgconfig pkg-config --cflags --libs ostrel-header-check >"$work/pkg-config.flags" &&
  c++ -std=c++20 -Wall -Wextra -Werror -o "$work/readme-excerpt" "$work/readme-excerpt.cpp" \
    $(cat "$work/pkg-config.flags") >"$work/readme-excerpt.log" 2>&1
status=$?
check "the README's embedding code compiles against the prefix (pkg-config)" $status
[ $status -eq 0 ] || tail -n 20 "$work/readme-excerpt.log"
mv "$build.aside" "$build"

if [ "${OSTREL_TEST_DEB:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  rm -f "$build"/*.deb
  (cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1)
  deb=$(ls "$build"/ostrel-header-check_*.deb 2>/dev/null | head -1)
  [ -n "$deb" ]
  check "cpack -G DEB" $?
  if [ -n "$deb" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1
    check "apt-get install ./$(basename "$deb")" $?
    (cd / && ostrel-check demo --headless --seconds 2 --out "$work/out/deb-demo")
    check "the package's ostrel-check demo --headless" $?
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq ostrel-header-check >>"$work/apt.log" 2>&1
    check "apt-get remove ostrel-header-check" $?
  fi
else
  echo "== Debian package: not installed (only as root with OSTREL_TEST_DEB=1, as scripts/test.sh sets it in CI)"
fi
finish
