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
start_seconds=${QUORVEL_X11_START_SECONDS:-60}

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

# -displayfd: the server picks a free display and writes its number once it accepts clients.
# -noreset: otherwise the server resets each time its last client leaves (every xprop below, until
# openbox is connected) and drops the connections being set up meanwhile, the window manager's
# among them. The pipe is held open for reading and writing here, so opening it never blocks, the
# read is bounded, and its name can go at once. What the server says is shown when it never comes up.
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
exec 4<>"$fifo_dir/display"
rm -rf "$fifo_dir"
server_log=$(mktemp)
start_daemon Xvfb -displayfd 4 -noreset -screen 0 1600x1000x24 -nolisten tcp 2>"$server_log"
if ! read -r -t "$start_seconds" -u 4 number || [[ -z $number ]]; then
    echo "x11-session.sh: Xvfb gave no display within $start_seconds s" >&2
    cat "$server_log" >&2
    rm -f "$server_log"
    exit 1
fi
rm -f "$server_log"
exec 4<&-
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Now and then openbox dies while it starts on a loaded machine: it is started again, and what it
# said is shown when it never comes up. The tests themselves wait until it manages windows.
window_manager_up() { [[ $(timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; }
wm_log=$(mktemp)
wm_up=0
for attempt in 1 2 3; do
    start_daemon openbox --sm-disable >/dev/null 2>"$wm_log"
    wm=$!
    deadline=$((SECONDS + start_seconds))
    while ((SECONDS < deadline)) && kill -0 "$wm" 2>/dev/null && ! window_manager_up; do sleep 0.05; done
    if kill -0 "$wm" 2>/dev/null && window_manager_up; then
        wm_up=1
        break
    fi
    echo "x11-session.sh: openbox did not come up (attempt $attempt):" >&2
    cat "$wm_log" >&2
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
done
rm -f "$wm_log"
((wm_up)) || exit 1

if ((tray)); then
    start_daemon trayer --SetDockType true --expand false --width 10 >/dev/null 2>&1
    wait_for "the tray host" sh -c 'xwininfo -root -tree | grep -qi "panel\|trayer"'
fi

if ((compositor)); then
    start_daemon xcompmgr >/dev/null 2>&1
fi

# The caller bounds COMMAND (CTest's time-out, screenshots.sh).
run_job 0 "$@"
