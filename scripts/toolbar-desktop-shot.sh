#!/usr/bin/env bash
# toolbar-desktop-shot.sh <toolbar gallery program> <file.png>: on the X desktop of $DISPLAY, an
# xmessage window given a browser's class stands in for the browser; once it is in front, the
# gallery photographs the real toolbar over it. screenshots.sh runs this inside
# tests/support/x11-session.sh --compositor. Every wait is bounded.
set -euo pipefail
# shellcheck source=lib/background-jobs.sh
source "$(dirname "$0")/lib/background-jobs.sh"
gallery=$1
file=$2

start_daemon xmessage -name quorvel-browser -geometry 1000x640+140+60 "" >/dev/null 2>&1
window=$(timeout 30 xdotool search --sync --onlyvisible --classname quorvel-browser | head -n1) || true
if [[ -z $window ]]; then
    echo "toolbar-desktop-shot.sh: the stand-in browser window did not show within 30 s" >&2
    exit 1
fi
timeout 10 xdotool set_window --classname chromium --class Chromium "$window"
timeout 30 xdotool windowactivate --sync "$window"
run_job 120 "$gallery" --desktop "$file"
