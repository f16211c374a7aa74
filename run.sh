#!/usr/bin/env bash
# Sets up this machine, builds a release build and starts Quorvel (arguments go to the program:
# a quorvel:// address, or --intent …).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/configure.sh build/release -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF
cmake --build build/release
exec build/release/bin/Quorvel "$@"
