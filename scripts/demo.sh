#!/usr/bin/env bash
# The main job: builds the tools and plays a machine stop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh linux
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc 2>/dev/null || echo 2)" --target ostrel-check
for scenario in examples/*.scenario; do
  echo "== $scenario"
  build/default/apps/ostrel-check/ostrel-check play "$scenario"
done
