#!/usr/bin/env bash
# Builds the benchmarks (preset "bench") and runs every bench program, one section each below; each
# measures its figures against their floors or peers. At the end one table shows every figure:
# figure | value | p10-p90 | bound | holds, section by section with the load average at the
# section's start, and the date and the machine. A ratio measured in pairs is the median of the
# pairs' ratios, each pair the two sides run in turn (or at the same time), with the 10th and 90th
# percentile of the pairs as its spread; it holds when its 90th percentile is within the bound (or
# its median, where the table says so: the bound is then the design's own limit).
# Exits 1 when a figure does not hold, cannot be measured (NOT MEASURED) or its program is missing
# or fails. Options are passed to the programs of Google Benchmark, e.g.
#   scripts/bench.sh --benchmark_filter=Steady
# (a figure filtered out is then NOT MEASURED). OSTREL_BENCH_SEED=N repeats a run's random phases.
# Installs what is missing (Debian packages) first. The programs run on a private X server with a
# window manager, so that figures of the Linux backend and the peers can be measured beside the
# headless ones; bench_wayland runs on a private headless Weston. plant_load_bench starts its own
# mosquitto on a free port of 127.0.0.1 for its 200 simulated panels (OSTREL_LOAD_SECONDS=N for a run
# other than 30 s). Other work on the machine shows in the spread; the load is printed with each
# section so that a reader can weigh it.
# modbus_panel_bench: a panel fed over Modbus beside one fed from memory (wake-ups shown and closed, write to lamp).
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh bench || { echo "could not install the packages the benchmarks need" >&2; exit 1; }
jobs=$(nproc 2>/dev/null || echo 2)
# The presets build with Ninja; a tree an earlier run made with make is made anew.
[ -f build/bench/Makefile ] && rm -rf build/bench
if ! { cmake --preset bench >/dev/null && cmake --build --preset bench -j"$jobs"; }; then
  echo "the benchmarks did not build; see the messages above" >&2
  exit 1
fi

machine() {
  local cpu
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
  echo "$(nproc 2>/dev/null || echo '?') cores (${cpu:-unknown CPU}), $(($(sed -n 's/^MemTotal: *\([0-9]*\).*/\1/p' /proc/meminfo) / 1048576)) GB, Linux $(uname -r)"
}
load() { cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown; }
started="$(date -u '+%Y-%m-%d %H:%M UTC')"

logs="$(mktemp -d "${TMPDIR:-/tmp}/ostrel-bench.XXXXXX")"
trap 'rm -rf "$logs"' EXIT
status=0
sections=()

# section NAME x11|wayland|plain COMMAND [ARGUMENTS]: runs one program (a script of the source tree,
# or a program under build/bench/bench) on a private X server, a private Weston or as it is, and
# keeps what it prints for the table.
section() {
  local name="$1" display="$2" command="$3"
  shift 3
  [ -f "$command" ] || command="build/bench/bench/$command"
  sections+=("$name")
  local log="$logs/${#sections[@]}.log"
  echo "== $name (load average $(load))" | tee "$logs/${#sections[@]}.head"
  if [ ! -x "$command" ]; then
    echo "NOT BUILT: $command (is its toolkit installed? scripts/install-deps.sh bench)" | tee "$log"
    status=1
    return
  fi
  case "$display" in
    x11) scripts/with-x11.sh "$command" "$@" ;;
    wayland) scripts/with-wayland.sh --weston "$command" "$@" ;;
    *) "$command" "$@" ;;
  esac 2>&1 | tee "$log"
  local result="${PIPESTATUS[0]}"
  if [ "$result" -ne 0 ]; then
    status=1
    grep -q ' | ' "$log" || echo "FAILED: $name ended with status $result before its figures" >>"$log"
  fi
}

section "lamp refresh, headless" plain refresh_bench "$@"
section "Linux backend (X11)" x11 linux/bench_linux "$@"
section "Modbus service" plain modbus/modbus_read_bench "$@"
section "panel over Modbus (X11)" x11 modbus/modbus_panel_bench "$@"
section "peers: GTK 3, GTK 4, Qt 6 (X11)" x11 gtk/gtk_peer_bench "$@"
section "Wayland backend (headless Weston)" wayland wayland/bench_wayland
section "plant link under load" plain plant/plant_load_bench
section "Qt 6 and GTK 4 hosts (X11, Weston)" plain bench/hosts/hosts-bench.sh build/bench

echo
echo "== figures (each against its floor or peer; a ratio is the measured side over the floor's)"
echo "run $started on $(machine); load average at the end $(load)"
for i in "${!sections[@]}"; do
  n=$((i + 1))
  echo
  cat "$logs/$n.head"
  awk '/^figure +\|/ { if (!shown) print; shown = 1; table = 1; next }
       /^(NOT BUILT|FAILED):/ || /phases drawn with seed/ { print }
       table && / \| / { print } /^$/ { table = 0 }' "$logs/$n.log"
done
echo
if [ "$status" -eq 0 ]; then echo "every figure holds"; else echo "A FIGURE DOES NOT HOLD OR WAS NOT MEASURED (see NO, NOT MEASURED, NOT BUILT, FAILED above)"; fi
exit "$status"
