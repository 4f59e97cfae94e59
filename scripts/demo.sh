#!/usr/bin/env bash
# The main job: builds ostrel-check and plays machine stops on the demo host. With a display it
# opens the host screen and the component's window; without one it writes PNG frames to out/demo.
# Options are passed on to `ostrel-check demo` (see `ostrel-check --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo
# A build folder of its own without the tests, so that none of the test tools is needed; Ninja
# where it is installed (a folder an earlier run made with make stays with make).
generator=()
if command -v ninja >/dev/null 2>&1 && ! [ -f build/demo/Makefile ]; then generator=(-G Ninja); fi
cmake -S . -B build/demo "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_TESTS=OFF >/dev/null
cmake --build build/demo -j"$(nproc 2>/dev/null || echo 2)" --target ostrel-check
echo "demo.sh: the program is build/demo/apps/ostrel-check/ostrel-check" >&2
exec build/demo/apps/ostrel-check/ostrel-check demo "$@"
