#!/usr/bin/env bash
# screenshots.sh [build folder]: renders every gallery (the design system, the main window and its
# screens, the settings window, onboarding, the toolbar, the desktop widget) offscreen into
# <build folder>/screenshots as <gallery>-<state or page>-<light|dark>-<density>.png.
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
for gallery in "${galleries[@]}"; do
    QT_QPA_PLATFORM=offscreen "$build_dir/bin/$gallery" "$build_dir/screenshots" 2>/dev/null
done
echo "Screenshots in $build_dir/screenshots"
