#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS: builds one libFuzzer target with clang and runs it for that long,
# starting from (and adding to) its seed corpus.
set -euo pipefail
cd "$(dirname "$0")"
if [[ $# -ne 2 ]]; then
    echo "usage: $0 TARGET SECONDS   (targets: $(ls fuzz | grep -v '\.' | tr '\n' ' '))" >&2
    exit 2
fi
target=$1
seconds=$2
scripts/setup.sh clang libclang-rt-dev
scripts/configure.sh build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORVEL_BUILD_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
cmake --build build/fuzz --target "fuzz_$target"
mkdir -p "fuzz-out/$target"
build/fuzz/bin/"fuzz_$target" -max_total_time="$seconds" "fuzz-out/$target" "fuzz/$target/corpus"
