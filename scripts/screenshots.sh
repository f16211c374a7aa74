#!/usr/bin/env bash
# screenshots.sh [build folder]: renders every gallery (the design system, the main window and its
# screens, the settings window, onboarding, the toolbar, the desktop widget) offscreen into
# <build folder>/screenshots as <gallery>-<state or page>-<light|dark>-<density>.png; the main and
# settings windows' screens again at the windows' smallest sizes as …-min-<light|dark>-<density>.png.
# Every other picture shows its screen at rest: movements are run to their ends on a held clock
# first. Movements are caught half-way under a held clock, as …-<state>-moving-… (or -halfway-…).png.
# Then the README's pictures are taken from the real programs (readme-pictures.sh, into docs/).
# Builds what it needs first. Each gallery has QUORVEL_GALLERY_SECONDS (600) to finish; every wait
# is bounded, and whatever the script started is stopped however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/background-jobs.sh
source scripts/lib/build-folder.sh
build_dir=${1:-build/asan}
ensure_build_folder "$build_dir"
# Every program named quorvel_*_gallery renders its pages into the folder it is given.
mapfile -t galleries < <(ninja -C "$build_dir" -t targets all | grep -o '^quorvel_[a-z_]*_gallery' | sort -u)
run_job 0 cmake --build "$build_dir" --target "${galleries[@]}"
mkdir -p "$build_dir/screenshots"
# Leaks in the desktop's own libraries are no business of a screenshot run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Each gallery gets this long (seconds); one that hangs is named and the run goes on.
gallery_seconds=${QUORVEL_GALLERY_SECONDS:-600}
failed=0
for gallery in "${galleries[@]}"; do
    QT_QPA_PLATFORM=offscreen run_job "$gallery_seconds" "$build_dir/bin/$gallery" "$build_dir/screenshots" \
        2>/dev/null || { echo "$gallery failed" >&2; failed=1; }
done

# The README's pictures, from the real programs over a real browser.
run_job 0 scripts/readme-pictures.sh "$build_dir" || { echo "the README's pictures failed" >&2; failed=1; }

echo "Screenshots in $build_dir/screenshots"
exit $failed
