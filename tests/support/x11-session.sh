#!/usr/bin/env bash
# x11-session.sh [--tray] [--compositor] COMMAND [ARGUMENTS...]: runs COMMAND with the xcb platform
# on a private Xvfb display managed by openbox, with a tray host (trayer) when --tray is given and a
# compositing manager (xcompmgr) when --compositor is given. Exits with COMMAND's status. Every wait
# for the desktop is bounded, and the desktop is stopped however the script ends.
set -euo pipefail
# shellcheck source=../../scripts/lib/background-jobs.sh
source "$(dirname "$0")/../../scripts/lib/background-jobs.sh"
tray=0
compositor=0
while [[ ${1:-} == --* ]]; do
    case $1 in
    --tray) tray=1 ;;
    --compositor) compositor=1 ;;
    *)
        echo "x11-session.sh: unknown option $1" >&2
        exit 2
        ;;
    esac
    shift
done
# How long each part of the desktop may take to come up on a loaded machine.
start_seconds=${QUORVEL_X11_START_SECONDS:-30}

# wait_for WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds; fails naming WHAT when it
# has not within start_seconds.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + start_seconds))
    until timeout 5 "$@" >/dev/null 2>&1; do
        if ((SECONDS >= deadline)); then
            echo "x11-session.sh: $what did not come up within $start_seconds s" >&2
            return 1
        fi
        sleep 0.05
    done
}

# -displayfd: the server picks a free display and writes its number once it accepts clients. The
# pipe is held open for reading and writing here, so opening it never blocks, the read is bounded,
# and its name can go at once.
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
exec 4<>"$fifo_dir/display"
rm -rf "$fifo_dir"
start_daemon Xvfb -displayfd 4 -screen 0 1600x1000x24 -nolisten tcp 2>/dev/null
if ! read -r -t "$start_seconds" -u 4 number; then
    echo "x11-session.sh: Xvfb gave no display within $start_seconds s" >&2
    exit 1
fi
exec 4<&-
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

start_daemon openbox --sm-disable >/dev/null 2>&1
wait_for openbox sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

if ((tray)); then
    start_daemon trayer --SetDockType true --expand false --width 10 >/dev/null 2>&1
    wait_for trayer sh -c 'xwininfo -root -tree | grep -qi "panel\|trayer"'
fi

if ((compositor)); then
    start_daemon xcompmgr >/dev/null 2>&1
fi

# The caller bounds COMMAND (CTest's time-out, screenshots.sh).
run_job 0 "$@"
