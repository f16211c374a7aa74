#!/usr/bin/env bash
# Sets up this machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test;
# then builds with ThreadSanitizer the programs whose code runs threads and runs them.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/configure.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCH=OFF
cmake --build build/asan
jobs=$(nproc)
# Each test program runs as one process (each case in a fresh home of its own); twice the cores keeps
# them busy while some wait on other processes.
ctest --test-dir build/asan --output-on-failure --no-tests=error -j $((jobs * 2)) "$@"
# ThreadSanitizer cannot share a build with AddressSanitizer: a second build, started only when the
# first run has ended, of the programs labelled "threads" only.
scripts/configure.sh build/tsan -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE_THREAD=ON -DQUORVEL_BUILD_BENCH=OFF
cmake --build build/tsan --target quorvel_thread_tests
ctest --test-dir build/tsan -L threads --output-on-failure --no-tests=error -j $((jobs * 2)) "$@"
