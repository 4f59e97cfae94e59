#!/usr/bin/env bash
# Runs a command on a private X server: Xvfb at 96 dpi on a free display number, with a window
# manager; both are torn down afterwards. Exits 77 (CTest's skip code) when Xvfb or the window
# manager is missing.
# Usage: scripts/with-x11.sh COMMAND [ARG...]
# OSTREL_XVFB_SCREEN sets the screen (default 1280x1024x24); OSTREL_X11_WM the window manager:
# openbox (default) or icewm (without its task bar, as on a panel).
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi
wm="${OSTREL_X11_WM:-openbox}"
case "$wm" in
  openbox) wm_command=(openbox --sm-disable) ;;
  icewm) wm_command=(icewm) ;;
  *) echo "$0: OSTREL_X11_WM must be openbox or icewm, not '$wm'" >&2; exit 2 ;;
esac
for tool in Xvfb "${wm_command[0]}" xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool is not installed; run scripts/install-deps.sh linux" >&2
        exit 77
    fi
done

screen="${OSTREL_XVFB_SCREEN:-1280x1024x24}"
if ! [[ "$screen" =~ ^[0-9]+x[0-9]+x[0-9]+$ ]]; then
    echo "$0: OSTREL_XVFB_SCREEN must look like 1280x1024x24, not '$screen'" >&2
    exit 2
fi

workdir="$(mktemp -d "${TMPDIR:-/tmp}/with-x11.XXXXXX")"
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display number itself and writes it to the descriptor once it accepts clients.
Xvfb -displayfd 3 -screen 0 "$screen" -dpi 96 -nolisten tcp -noreset \
    3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$workdir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
if ! [ -s "$workdir/display" ]; then
    echo "$0: Xvfb did not start:" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$workdir/display")"
# Only the private X server: a Wayland session of the caller's would draw programs away from it.
unset WAYLAND_DISPLAY

# icewm reads its settings from this folder; the user's own stay untouched.
mkdir -p "$workdir/icewm"
printf 'ShowTaskBar=0\n' >"$workdir/icewm/preferences"
export ICEWM_PRIVCFG="$workdir/icewm"

"${wm_command[@]}" >"$workdir/wm.log" 2>&1 &
wm_pid=$!
# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "$0: $wm did not start:" >&2
    cat "$workdir/wm.log" >&2
    exit 1
fi

# A window manager announces itself a moment before it manages new windows (openbox): a window
# mapped in between is never shown.
sleep 1

status=0
"$@" || status=$?
exit "$status"
