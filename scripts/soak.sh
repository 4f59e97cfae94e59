#!/usr/bin/env bash
# The full soak: a million virtual ticks of a stop with the status words changing at random and,
# every thousand ticks, Werte with a new arrow, a drag, CloseMe and ShowMe.
#  1. an optimized build: resident memory at the end within 1 % of that at a tenth of the run;
#  2. the same run under the address sanitizer with LeakSanitizer: no leak, no memory error.
# Usage: scripts/soak.sh [TICKS]   (default 1000000)
# Installs what is missing (Debian packages) first; builds in build/soak and build/soak-asan.
set -uo pipefail
cd "$(dirname "$0")/.."

ticks="${1:-1000000}"
if ! [[ "$ticks" =~ ^[0-9]+$ ]] || [ "$ticks" -lt 10 ]; then
  echo "usage: $0 [TICKS (a whole number, at least 10)]" >&2
  exit 2
fi
scripts/install-deps.sh core || { echo "could not install the packages the soak needs" >&2; exit 1; }
jobs=$(nproc 2>/dev/null || echo 2)

build() { # folder, extra cmake options...
  local folder=$1
  shift
  cmake -S . -B "$folder" -DOSTREL_LINUX_BACKEND=OFF "$@" >/dev/null &&
    cmake --build "$folder" --target soak_run -j"$jobs" >/dev/null
}

status=0
echo "== soak, optimized build: $ticks ticks"
if build build/soak -DCMAKE_BUILD_TYPE=Release; then
  build/soak/tests/soak/soak_run "$ticks" || status=1
else
  echo "the optimized soak did not build; run: cmake --build build/soak --target soak_run" >&2
  status=1
fi

echo "== soak under the address sanitizer and LeakSanitizer: $ticks ticks"
if build build/soak-asan -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON; then
  # The sanitizer's quarantine holds freed memory on purpose, so memory is not judged here; a leak
  # or a memory error ends the run with a report and a failing status.
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    build/soak-asan/tests/soak/soak_run "$ticks" --no-memory-bound || status=1
else
  echo "the sanitizer soak did not build; run: cmake --build build/soak-asan --target soak_run" >&2
  status=1
fi

if [ "$status" -eq 0 ]; then echo "soak: passed"; else echo "soak: FAILED"; fi
exit "$status"
