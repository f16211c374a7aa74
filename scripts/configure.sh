#!/usr/bin/env bash
# configure.sh <build folder> <cmake arguments...>: configures once, then only builds.
set -euo pipefail
build_dir=$1
shift
if [[ ! -f "$build_dir/build.ninja" ]]; then
    cmake -S "$(dirname "$0")/.." -B "$build_dir" -G Ninja "$@" >/dev/null
fi
