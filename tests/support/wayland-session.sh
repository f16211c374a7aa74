#!/usr/bin/env bash
# wayland-session.sh COMMAND [ARGUMENTS...]: runs COMMAND with Qt's Wayland platform on a private
# headless compositor (weston's headless backend, no display needed) and a private session bus,
# as a Wayland session without a tray host, an idle monitor or global shortcuts. Exits with
# COMMAND's status; the compositor is stopped however the script ends.
set -euo pipefail
# shellcheck source=../../scripts/lib/background-jobs.sh
source "$(dirname "$0")/../../scripts/lib/background-jobs.sh"
start_seconds=${QUORVEL_WAYLAND_START_SECONDS:-60}

# The compositor's socket lives in a runtime folder of its own; the test program points its own
# XDG_RUNTIME_DIR elsewhere (a fresh home per case), so the socket is handed over by its full path.
runtime=$(mktemp -d)
chmod 700 "$runtime"
cleanup() {
    stop_background_jobs
    rm -rf "$runtime"
}
trap cleanup EXIT
log="$runtime/weston.log"
start_daemon env XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=wayland-quorvel \
    --width=1600 --height=1000 --idle-time=0 --no-config --shell=desktop-shell.so --log="$log"
deadline=$((SECONDS + start_seconds))
until [[ -S $runtime/wayland-quorvel ]]; do
    if ((SECONDS >= deadline)); then
        echo "wayland-session.sh: weston did not come up within $start_seconds s" >&2
        cat "$log" >&2 || true
        exit 1
    fi
    sleep 0.05
done

export WAYLAND_DISPLAY=$runtime/wayland-quorvel
export QT_QPA_PLATFORM=wayland
export XDG_SESSION_TYPE=wayland
unset DISPLAY
# The caller bounds COMMAND (CTest's time-out).
run_job 0 "$(dirname "$0")/run-with-private-bus.sh" "$@"
