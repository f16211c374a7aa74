#!/usr/bin/env bash
# Sets up this machine, builds a release build and runs every benchmark in bench/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/configure.sh build/release -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF
cmake --build build/release
# Each benchmark prints its figures and whether each target was met; a run fails only when a
# benchmark could not run at all.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
for program in build/release/bin/bench_*; do
    [[ -x "$program" ]] || continue
    echo "== $(basename "$program")"
    "$program" | tee -a "$report" || status=1
done
missed=$(grep -c 'MISSED' "$report" || true)
echo "== targets missed: $missed"
exit $status
