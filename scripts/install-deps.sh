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
core=(cmake g++ make pkg-config libgtest-dev libgmock-dev nlohmann-json3-dev libgif-dev libpng-dev
      clang libclang-rt-14-dev clang-format libbenchmark-dev libmodbus-dev libcli11-dev
      doxygen dpkg-dev)
linux=(libx11-dev libxext-dev libxtst-dev libxrandr-dev libcairo2-dev libpango1.0-dev xvfb openbox xdotool x11-utils fonts-dejavu-core
       "${wayland[@]}" weston xwayland sway cage grim)
demo=(cmake g++ make pkg-config nlohmann-json3-dev libcli11-dev libgif-dev libmodbus-dev
      libx11-dev libxrandr-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core "${wayland[@]}")
# The same popup written with GTK 3, the peer of bench/gtk.
bench=(libgtk-3-dev)
windows=(cmake libgtest-dev nlohmann-json3-dev libcli11-dev g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 xvfb)

case "$want" in
  core) pkgs=("${core[@]}") ;;
  linux) pkgs=("${core[@]}" "${linux[@]}") ;;
  windows) pkgs=("${windows[@]}") ;;
  demo) pkgs=("${demo[@]}") ;;
  bench) pkgs=("${core[@]}" "${linux[@]}" "${bench[@]}") ;;
  all) pkgs=("${core[@]}" "${linux[@]}" "${windows[@]}") ;;
  *) echo "usage: $0 [core|linux|windows|demo|bench|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# wine needs the 32-bit architecture for its full package set; wine64 alone is enough for our tests.
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
