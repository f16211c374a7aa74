#!/usr/bin/env bash
# readme-pictures.sh [build folder]: takes the README's pictures from the real programs and writes
# them into docs/: the main window in the light and the dark appearance (main-window-light.png,
# main-window-dark.png) and the floating toolbar over Chromium showing a page
# (toolbar-over-browser.png). Quorvel, its native host and Chromium with the connector extension run
# on the browser suite's private X11 desktop, with a compositor, in a throw-away home folder
# (tests/browser/ReadmePictures.cpp). screenshots.sh runs it after the galleries, so the README's
# pictures are taken again whenever the screens are. Builds what it needs first; bounded by
# QUORVEL_PICTURES_SECONDS (600).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/background-jobs.sh
source scripts/lib/build-folder.sh
build_dir=${1:-build/asan}
ensure_build_folder "$build_dir"
missing=()
for tool in chromium Xvfb openbox xcompmgr xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "readme-pictures.sh: ${missing[*]} missing (scripts/setup.sh installs them)" >&2
    exit 1
fi
run_job 0 cmake --build "$build_dir" --target browser_tests
# Written beside docs/ first, so that a run that fails half-way leaves the pictures as they were.
staging=$(mktemp -d)
trap 'rm -rf "$staging"; stop_background_jobs' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
QUORVEL_README_PICTURES=$staging run_job "${QUORVEL_PICTURES_SECONDS:-600}" \
    "$build_dir/bin/browser_tests" --gtest_filter='ReadmePictures.*'
for picture in main-window-light.png main-window-dark.png toolbar-over-browser.png; do
    [[ -s $staging/$picture ]] || {
        echo "readme-pictures.sh: $picture was not taken" >&2
        exit 1
    }
done
cp "$staging"/main-window-light.png "$staging"/main-window-dark.png "$staging"/toolbar-over-browser.png docs/
echo "README pictures in docs/"
