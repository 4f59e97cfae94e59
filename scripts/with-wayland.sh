#!/usr/bin/env bash
# Runs a command on a private headless Wayland compositor with its own XDG_RUNTIME_DIR, torn down
# afterwards. A compositor that cannot start is a failure (exit 1), not a skip.
# Usage: scripts/with-wayland.sh [--weston|--sway|--cage] [--xwayland] COMMAND [ARG...]
#   --weston (default): Weston with its desktop shell, pixman renderer; screenshots:
#                       weston-screenshooter (allowed through --debug). Weston 10's kiosk shell shows
#                       no window on the headless backend, which has no seat to activate it with;
#                       OSTREL_WESTON_SHELL=kiosk-shell.so chooses it all the same.
#   --sway:             sway (wlroots, layer shell), pixman renderer; screenshots: grim
#   --cage:             cage (a wlroots kiosk) with its Xwayland, whose DISPLAY the command sees;
#                       screenshots: grim. As root, cage and the command run as nobody (cage refuses
#                       root, and its Xwayland admits only its own user).
#   --xwayland:         Weston with Xwayland; the command also sees its DISPLAY
# With --cage or --xwayland as root, the compositor and the command run in a network and mount
# namespace of their own with an empty /tmp (so that every X display number is free): the command,
# its arguments and TMPDIR must not lie under /tmp.
# The command sees WAYLAND_DISPLAY, XDG_RUNTIME_DIR, OSTREL_WAYLAND_COMPOSITOR (weston or sway) and
# OSTREL_WAYLAND_COMPOSITOR_PID (for tests of a compositor that goes away).
# OSTREL_WAYLAND_SCREEN sets the output's size (default 1280x1024), OSTREL_WAYLAND_SCALE its scale
# factor on sway (default 1; a fraction such as 1.5 as well).
set -euo pipefail

arguments=("$@")
compositor=weston
case "${1:-}" in
  --weston) compositor=weston; shift ;;
  --sway) compositor=sway; shift ;;
  --cage) compositor=cage; shift ;;
esac
xwayland=()
if [ "${1:-}" = --xwayland ]; then
    [ "$compositor" = weston ] || { echo "$0: --xwayland goes with --weston" >&2; exit 2; }
    xwayland=(--xwayland)
    shift
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--weston|--sway] COMMAND [ARG...]" >&2
    exit 2
fi
tools=(weston weston-screenshooter)
[ "$compositor" = sway ] && tools=(sway grim)
[ "$compositor" = cage ] && tools=(cage grim)
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool is not installed; run scripts/install-deps.sh linux" >&2
        exit 1
    fi
done
screen="${OSTREL_WAYLAND_SCREEN:-1280x1024}"
if ! [[ "$screen" =~ ^([0-9]+)x([0-9]+)$ ]]; then
    echo "$0: OSTREL_WAYLAND_SCREEN must look like 1280x1024, not '$screen'" >&2
    exit 2
fi
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}
if ! [[ "${OSTREL_WAYLAND_SCALE:-1}" =~ ^[1-4](\.[0-9]{1,2})?$ ]]; then
    echo "$0: OSTREL_WAYLAND_SCALE must be 1 to 4 (1.5 too), not '${OSTREL_WAYLAND_SCALE}'" >&2
    exit 2
fi

# Xwayland (cage's, and Weston's) takes the first display number from 0 to 32 that no X server of
# the machine holds, by its lock file in /tmp and its abstract socket: on a busy machine none may be
# left. As root the compositor and the command run in a network and mount namespace of their own,
# with a /tmp of their own, where every display number is free.
if { [ "$compositor" = cage ] || [ ${#xwayland[@]} -gt 0 ]; } && [ "$(id -u)" -eq 0 ] &&
    [ -z "${OSTREL_OWN_X_NAMESPACE:-}" ] && unshare --net --mount true 2>/dev/null; then
    exec env OSTREL_OWN_X_NAMESPACE=1 unshare --net --mount --propagation private "$0" "${arguments[@]}"
fi
if [ -n "${OSTREL_OWN_X_NAMESPACE:-}" ]; then
    unset OSTREL_OWN_X_NAMESPACE
    # The loopback address the command's own servers listen on.
    ip link set lo up
    mount -t tmpfs -o mode=1777 tmpfs /tmp
    mkdir -m 1777 /tmp/.X11-unix
fi

runtime="$(mktemp -d "${TMPDIR:-/tmp}/with-wayland.XXXXXX")"
chmod 700 "$runtime"
compositor_pid=""
cleanup() {
    # However the compositor ends (cage aborts on SIGTERM), the command's status is the script's.
    if [ -n "$compositor_pid" ]; then
        kill "$compositor_pid" 2>/dev/null || true
        wait "$compositor_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export XDG_RUNTIME_DIR="$runtime"
unset WAYLAND_DISPLAY DISPLAY WAYLAND_SOCKET

socket=wayland-ostrel
if [ "$compositor" = weston ]; then
    weston --backend=headless-backend.so --use-pixman --shell="${OSTREL_WESTON_SHELL:-desktop-shell.so}" --socket="$socket" \
        --width="$width" --height="$height" --idle-time=0 --debug --log="$runtime/compositor.log" "${xwayland[@]}" \
        >/dev/null 2>&1 &
    compositor_pid=$!
elif [ "$compositor" = cage ]; then
    # cage runs one application: this one notes cage's DISPLAY and stays until the command is done.
    cat >"$runtime/stay.sh" <<'STAY'
#!/bin/sh
echo "$DISPLAY" >"$XDG_RUNTIME_DIR/x-display"
while ! [ -e "$XDG_RUNTIME_DIR/done" ]; do sleep 0.1; done
STAY
    chmod 755 "$runtime/stay.sh"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        # cage refuses to run as root as well.
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        chown -R nobody:nogroup "$runtime"
    fi
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
        "${as_user[@]}" cage -- "$runtime/stay.sh" >"$runtime/compositor.log" 2>&1 &
    compositor_pid=$!
else
    cat >"$runtime/sway.config" <<CONFIG
output HEADLESS-1 resolution ${width}x${height} position 0 0 scale ${OSTREL_WAYLAND_SCALE:-1}
default_border none
CONFIG
    # sway refuses to run as root: it runs as nobody then, in a runtime folder of its own user.
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        chown nobody:nogroup "$runtime"
    fi
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
        "${as_user[@]}" sway --config "$runtime/sway.config" >"$runtime/compositor.log" 2>&1 &
    compositor_pid=$!
fi
# Ready once its socket is there and answers.
for _ in $(seq 200); do
    if [ "$compositor" != weston ]; then
        found=$(cd "$runtime" && ls wayland-[0-9] 2>/dev/null | head -n 1 || true)
        [ -n "$found" ] && socket=$found
    fi
    [ -S "$runtime/$socket" ] && break
    kill -0 "$compositor_pid" 2>/dev/null || break
    sleep 0.05
done
if ! [ -S "$runtime/$socket" ] || ! kill -0 "$compositor_pid" 2>/dev/null; then
    echo "$0: $compositor did not start:" >&2
    cat "$runtime/compositor.log" >&2 || true
    exit 1
fi
if [ "$compositor" = cage ]; then
    for _ in $(seq 100); do
        [ -s "$runtime/x-display" ] && break
        sleep 0.05
    done
    export DISPLAY="$(cat "$runtime/x-display" 2>/dev/null)"
    if [ -z "$DISPLAY" ]; then
        echo "$0: cage did not start its application:" >&2
        cat "$runtime/compositor.log" >&2
        exit 1
    fi
fi
if [ ${#xwayland[@]} -gt 0 ]; then
    # Weston starts Xwayland on the first X client; the display's socket is there at once.
    for _ in $(seq 100); do
        grep -q "xserver listening on display" "$runtime/compositor.log" 2>/dev/null && break
        sleep 0.05
    done
    x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$runtime/compositor.log" | head -n 1)
    if [ -z "$x_display" ]; then
        echo "$0: weston did not start Xwayland:" >&2
        cat "$runtime/compositor.log" >&2
        exit 1
    fi
    export DISPLAY="$x_display"
fi
export WAYLAND_DISPLAY="$socket" OSTREL_WAYLAND_COMPOSITOR="$compositor" OSTREL_WAYLAND_COMPOSITOR_PID="$compositor_pid"

status=0
if [ "$compositor" = cage ] && [ "$(id -u)" -eq 0 ]; then
    # cage's Xwayland lets in only its own user: the command runs as that user too.
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@" || status=$?
else
    "$@" || status=$?
fi
touch "$runtime/done"
exit "$status"
