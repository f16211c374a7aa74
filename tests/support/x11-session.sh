#!/usr/bin/env bash
# x11-session.sh [--tray] COMMAND [ARGUMENTS...]: runs COMMAND with the xcb platform on a private
# Xvfb display managed by openbox, with a tray host (trayer) when --tray is given; stops them all
# afterwards and exits with COMMAND's status.
set -euo pipefail
tray=0
if [[ ${1:-} == --tray ]]; then
    tray=1
    shift
fi

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# Every step is bounded and says what it waited for: a run that stops here is told apart from the
# test's own failures.
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/server.log" &
pids+=($!)
if ! read -r -t 60 number <"$fifo_dir/display" || [[ -z $number ]]; then
    echo "x11-session.sh: Xvfb gave no display number" >&2
    cat "$fifo_dir/server.log" >&2
    rm -rf "$fifo_dir"
    exit 1
fi
rm -rf "$fifo_dir"
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# Waits up to a minute (a loaded machine is slow to start them) for a condition; fails the run
# when it never holds, rather than test a desktop that is not there.
wait_for() {
    local what=$1 until=$((SECONDS + 60))
    shift
    while ((SECONDS < until)); do
        if "$@"; then return 0; fi
        sleep 0.05
    done
    echo "x11-session.sh: $what did not come up" >&2
    exit 1
}
window_manager_up() { [[ $(timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; }
tray_up() { [[ $(timeout 10 xwininfo -root -tree 2>/dev/null) == *[Pp]anel* ]]; }

# Now and then openbox dies while it starts on a loaded machine: it is started again, and what it
# said is shown when it never comes up. The tests themselves wait until it manages windows.
wm_log=$(mktemp)
wm_up=0
for attempt in 1 2 3; do
    openbox --sm-disable >/dev/null 2>"$wm_log" &
    wm=$!
    pids+=("$wm")
    until=$((SECONDS + 30))
    while ((SECONDS < until)) && kill -0 "$wm" 2>/dev/null && ! window_manager_up; do sleep 0.05; done
    if kill -0 "$wm" 2>/dev/null && window_manager_up; then
        wm_up=1
        break
    fi
    echo "x11-session.sh: openbox did not come up (attempt $attempt):" >&2
    cat "$wm_log" >&2
    kill "$wm" 2>/dev/null || true
done
rm -f "$wm_log"
((wm_up)) || exit 1

if ((tray)); then
    trayer --SetDockType true --expand false --width 10 >/dev/null 2>&1 &
    pids+=($!)
    wait_for "the tray host" tray_up
fi

"$@"
