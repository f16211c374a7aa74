#!/usr/bin/env bash
# screenshots.sh [build folder]: renders the design gallery, the main window and the desktop widget
# offscreen into <build folder>/screenshots as <page>-<light|dark>-<density>.png,
# shell-<state or page>-<light|dark>-<density>.png and widget-<state>-<size>-<light|dark>.png.
# Builds what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/asan}
if [[ ! -f "$build_dir/build.ninja" ]]; then
    scripts/setup.sh
    scripts/configure.sh "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCH=OFF
fi
cmake --build "$build_dir" --target quorvel_design_gallery quorvel_shell_gallery quorvel_widget_gallery
mkdir -p "$build_dir/screenshots"
QT_QPA_PLATFORM=offscreen "$build_dir/bin/quorvel_design_gallery" "$build_dir/screenshots"
QT_QPA_PLATFORM=offscreen "$build_dir/bin/quorvel_shell_gallery" "$build_dir/screenshots" 2>/dev/null
QT_QPA_PLATFORM=offscreen "$build_dir/bin/quorvel_widget_gallery" "$build_dir/screenshots"
echo "Screenshots in $build_dir/screenshots"
