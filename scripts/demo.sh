#!/usr/bin/env bash
# The main job: builds ostrel-check and plays machine stops on the demo host. With a display it
# opens the host screen and the component's window; without one it writes PNG frames to out/demo.
# Options are passed on to `ostrel-check demo` (see `ostrel-check --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh linux
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc 2>/dev/null || echo 2)" --target ostrel-check
exec build/default/apps/ostrel-check/ostrel-check demo "$@"
