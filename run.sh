#!/usr/bin/env bash
# Sets up this machine, builds a release build and starts Quorvel.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/configure.sh build/release -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF
cmake --build build/release
if [[ -x build/release/bin/Quorvel ]]; then
    exec build/release/bin/Quorvel "$@"
fi
echo "Built everything in build/release; the Quorvel application itself is not part of this build yet."
