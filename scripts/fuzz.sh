#!/usr/bin/env bash
# The libFuzzer targets (clang): the Variant conversions, the scenario player, the GIF decoder and
# the file-name service, built with the address and undefined-behaviour sanitizers in build/fuzz.
# Usage: scripts/fuzz.sh [SECONDS]   every target at once for SECONDS each (default 600)
#        scripts/fuzz.sh --smoke     the short run the tests make (CTest, a few seconds each)
# What a target finds is written to build/fuzz/fuzz/artifacts/TARGET/; replay it with
#   build/fuzz/fuzz/fuzz_TARGET FILE
set -uo pipefail
cd "$(dirname "$0")/.."

mode="${1:-600}"
if [ "$mode" != "--smoke" ] && ! [[ "$mode" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [SECONDS | --smoke]" >&2
  exit 2
fi
scripts/install-deps.sh core || { echo "could not install the packages the fuzzers need" >&2; exit 1; }
jobs=$(nproc 2>/dev/null || echo 2)
if ! { CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ=ON \
         -DOSTREL_TESTS=OFF -DOSTREL_LINUX_BACKEND=OFF >/dev/null &&
       cmake --build build/fuzz -j"$jobs" >/dev/null; }; then
  echo "the fuzz targets did not build; run: cmake --build build/fuzz" >&2
  exit 1
fi

if [ "$mode" = "--smoke" ]; then
  exec ctest --test-dir build/fuzz/fuzz -L fuzz -j"$jobs" --output-on-failure
fi

# The longest input of a target (0: libFuzzer's guess from the corpus), as in fuzz/CMakeLists.txt.
max_len() {
  case "$1" in
    scenario) echo 131072 ;; # twice the longest scenario line
    *) echo 0 ;;
  esac
}

fuzz=build/fuzz/fuzz
targets=()
for program in "$fuzz"/fuzz_*; do [ -x "$program" ] && targets+=("${program##*/fuzz_}"); done
mkdir -p "$fuzz/logs"
echo "fuzzing ${targets[*]} for $mode seconds each, all at once"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$fuzz/found/$target" "$fuzz/artifacts/$target"
  "$fuzz/fuzz_$target" -max_total_time="$mode" -max_len="$(max_len "$target")" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -artifact_prefix="$fuzz/artifacts/$target/" "$fuzz/found/$target" "fuzz/corpus/$target" \
    >"$fuzz/logs/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  wait "${pids[$i]}"
  result=$?
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$fuzz/logs/$target.log" | grep -o '[0-9]*$')
  if [ "$result" -eq 0 ]; then
    echo "$target: ${runs:-?} runs, nothing found"
  else
    status=1
    echo "$target: FOUND something (see $fuzz/logs/$target.log and $fuzz/artifacts/$target/)"
  fi
done
exit "$status"
