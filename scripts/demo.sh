#!/usr/bin/env bash
# The main job: builds ostrel-check and plays machine stops on the demo host. With a display it
# opens the host screen and the component's window; without one it writes PNG frames to out/demo.
# Options are passed on to `ostrel-check demo` (see `ostrel-check --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo
# A build folder of its own without the tests, so that none of the test tools is needed.
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TESTS=OFF >/dev/null
cmake --build build/demo -j"$(nproc 2>/dev/null || echo 2)" --target ostrel-check
exec build/demo/apps/ostrel-check/ostrel-check demo "$@"
