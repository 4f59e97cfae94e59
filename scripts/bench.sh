#!/usr/bin/env bash
# Builds the benchmarks (preset "bench") and runs every bench program; each measures its figures
# against their floors. At the end one table shows every figure: figure | value | p10-p90 | bound |
# holds, with the date, the machine and its load. A ratio measured in pairs is the median of the
# pairs' ratios, each pair the two sides run in turn (or at the same time), with the 10th and 90th
# percentile of the pairs as its spread.
# Exits 1 when a figure does not hold. Options are passed to each program, e.g.
#   scripts/bench.sh --benchmark_filter=Steady
# Installs what is missing (Debian packages) first. The programs run on a private X server, so
# that figures of the Linux backend can be measured beside the headless ones; bench_wayland runs on
# a private headless Weston. plant_load_bench starts its own mosquitto on a free port of 127.0.0.1
# for its 200 simulated panels (OSTREL_LOAD_SECONDS=N for a run other than 30 s).
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh bench || { echo "could not install the packages the benchmarks need" >&2; exit 1; }
jobs=$(nproc 2>/dev/null || echo 2)
if ! { cmake --preset bench >/dev/null && cmake --build --preset bench -j"$jobs"; }; then
  echo "the benchmarks did not build; see the messages above" >&2
  exit 1
fi

# Every program the bench folder builds: refresh_bench, bench_linux, ...
mapfile -t programs < <(find build/bench/bench -path '*/CMakeFiles' -prune -o -type f -executable -name '*bench*' -print | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no bench programs were built in build/bench/bench" >&2
  exit 1
fi

machine() {
  local cpu
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
  echo "$(nproc 2>/dev/null || echo '?') cores (${cpu:-unknown CPU}), Linux $(uname -r)"
}
load() { cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown; }
started="$(date -u '+%Y-%m-%d %H:%M UTC')"
load_before="$(load)"

log="$(mktemp "${TMPDIR:-/tmp}/ostrel-bench.XXXXXX")"
trap 'rm -f "$log"' EXIT
status=0
for program in "${programs[@]}"; do
  echo "== ${program##*/}"
  # The Wayland figures on a private headless Weston, the others on a private X server.
  case "${program##*/}" in
    *wayland*) scripts/with-wayland.sh --weston "$program" | tee -a "$log" ;;
    *) scripts/with-x11.sh "$program" "$@" | tee -a "$log" ;;
  esac
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
echo "== hosts-bench.sh (the Qt 6 and GTK 4 hosts)"; bench/hosts/hosts-bench.sh build/bench | tee -a "$log"; [ "${PIPESTATUS[0]}" -eq 0 ] || status=1

echo
echo "== figures (each against its floor; a ratio is the measured time over the floor's)"
echo "run $started on $(machine); load average $load_before at the start, $(load) at the end"
awk '/^figure +\|/ { if (!shown) print; shown = 1; table = 1; next } table && / \| / { print } /^$/ { table = 0 }' "$log"
if [ "$status" -eq 0 ]; then echo "every figure holds"; else echo "A FIGURE DOES NOT HOLD (see NO above)"; fi
exit "$status"
