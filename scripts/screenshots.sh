#!/usr/bin/env bash
# screenshots.sh [build folder]: renders every gallery (the design system, the main window and its
# screens, the settings window, onboarding, the toolbar, the desktop widget) offscreen into
# <build folder>/screenshots as <gallery>-<state or page>-<light|dark>-<density>.png; the main and
# settings windows' screens again at the windows' smallest sizes as …-min-<light|dark>-<density>.png.
# Builds what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/asan}
if [[ ! -f "$build_dir/build.ninja" ]]; then
    scripts/setup.sh
    scripts/configure.sh "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCH=OFF
fi
# Every program named quorvel_*_gallery renders its pages into the folder it is given.
mapfile -t galleries < <(ninja -C "$build_dir" -t targets all | grep -o '^quorvel_[a-z_]*_gallery' | sort -u)
cmake --build "$build_dir" --target "${galleries[@]}"
mkdir -p "$build_dir/screenshots"
# Leaks in the desktop's own libraries are no business of a screenshot run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
failed=0
for gallery in "${galleries[@]}"; do
    QT_QPA_PLATFORM=offscreen "$build_dir/bin/$gallery" "$build_dir/screenshots" 2>/dev/null \
        || { echo "$gallery failed" >&2; failed=1; }
done

# The toolbar over a browser window on a composited X desktop (Xvfb, openbox, xcompmgr; an xmessage
# window given a browser's class stands in for the browser), for docs/.
toolbar_desktop_shot() {
    local pids=() fifo_dir number window
    for tool in Xvfb openbox xcompmgr xmessage xdotool xprop; do
        command -v "$tool" >/dev/null || { echo "toolbar desktop shot skipped: $tool missing" >&2; return 0; }
    done
    fifo_dir=$(mktemp -d)
    mkfifo "$fifo_dir/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
    pids+=($!)
    read -r number <"$fifo_dir/display"
    rm -rf "$fifo_dir"
    (
        export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
        unset WAYLAND_DISPLAY
        openbox --sm-disable >/dev/null 2>&1 &
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.05
        done
        xcompmgr >/dev/null 2>&1 &
        xmessage -name quorvel-browser -geometry 1000x640+140+60 "" >/dev/null 2>&1 &
        window=$(xdotool search --sync --onlyvisible --classname quorvel-browser | head -n1)
        xdotool set_window --classname chromium --class Chromium "$window"
        xdotool windowactivate --sync "$window"
        "$build_dir/bin/quorvel_toolbar_gallery" --desktop docs/toolbar-over-browser.png 2>/dev/null \
            || echo "toolbar desktop shot failed" >&2
        kill $(jobs -p) 2>/dev/null || true
    )
    kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
}
toolbar_desktop_shot

echo "Screenshots in $build_dir/screenshots"
exit $failed
