#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with; installs only what is missing.
# Usage: scripts/install-deps.sh [core|linux|windows|demo|bench|all]   (default: all)
# demo: only what building and running `ostrel-check demo` needs (scripts/demo.sh), no test tools.
# bench: linux and the peers the benchmarks measure the component against (scripts/bench.sh).
set -euo pipefail

want="${1:-all}"
# The Wayland backend: the client library, the protocols' XML (the wlroots ones ship with the Rust
# crate of the protocols), keys for the demo host.
wayland=(libwayland-dev wayland-protocols librust-wayland-protocols-dev libxkbcommon-dev)
core=(cmake g++ make ninja-build pkg-config libgtest-dev libgmock-dev nlohmann-json3-dev libgif-dev libpng-dev
      clang libclang-rt-14-dev clang-format libbenchmark-dev libmodbus-dev libcli11-dev
      doxygen dpkg-dev lintian help2man
      libsqlite3-dev sqlite3 libmosquitto-dev mosquitto mosquitto-clients libssl-dev openssl)
# The Qt 6 and GTK 4 example hosts: Qt's private Gui headers give the native Wayland handles, its
# Wayland plugin runs it there.
toolkits=(qt6-base-dev qt6-base-private-dev qt6-wayland libgtk-4-dev)
linux=(libx11-dev libxext-dev libxtst-dev libxrandr-dev libcairo2-dev libpango1.0-dev xvfb openbox icewm xdotool
       x11-utils fonts-dejavu-core "${wayland[@]}" weston xwayland sway cage grim libwlroots-dev iproute2 "${toolkits[@]}")
demo=(cmake g++ make ninja-build pkg-config nlohmann-json3-dev libcli11-dev libgif-dev libmodbus-dev
      libx11-dev libxrandr-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core "${wayland[@]}" libsqlite3-dev libmosquitto-dev libssl-dev)
# The same popup written with GTK 3, GTK 4 and Qt 6 Widgets, the peers of bench/gtk.
bench=(libgtk-3-dev libgtk-4-dev qt6-base-dev)
windows=(cmake libgtest-dev nlohmann-json3-dev libcli11-dev g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools
         wine wine64 xvfb)
# Wine's 32-bit loader, for the x86 DLL's tests: from the i386 architecture, added when missing.
# Without it the x86 tests are skipped and say so.
windows32=(wine32:i386)

case "$want" in
  core) pkgs=("${core[@]}") ;;
  linux) pkgs=("${core[@]}" "${linux[@]}") ;;
  windows) pkgs=("${windows[@]}") ;;
  demo) pkgs=("${demo[@]}") ;;
  bench) pkgs=("${core[@]}" "${linux[@]}" "${bench[@]}") ;;
  all) pkgs=("${core[@]}" "${linux[@]}" "${windows[@]}") ;;
  *) echo "usage: $0 [core|linux|windows|demo|bench|all]" >&2; exit 2 ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done
missing32=()
if [ "$want" = windows ] || [ "$want" = all ]; then
  for p in "${windows32[@]}"; do
    installed "$p" || missing32+=("$p")
  done
fi
[ ${#missing[@]} -eq 0 ] && [ ${#missing32[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ ${#missing32[@]} -gt 0 ]; then
  echo "Installing: ${missing32[*]} (adding the i386 architecture)" >&2
  if ! { { dpkg --print-foreign-architectures | grep -qx i386 || "${sudo_cmd[@]}" dpkg --add-architecture i386; } &&
         "${sudo_cmd[@]}" apt-get update -qq &&
         "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing32[@]}" >/dev/null; }; then
    echo "could not install ${missing32[*]}: the x86 DLL builds, but its tests under Wine are skipped" >&2
  fi
fi
