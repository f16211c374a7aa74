#!/usr/bin/env bash
# Sets up this machine, builds a release build and runs every benchmark in bench/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/configure.sh build/release -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF
cmake --build build/release
status=0
for program in build/release/bin/bench_*; do
    [[ -x "$program" ]] || continue
    echo "== $(basename "$program")"
    "$program" || status=1
done
exit $status
