#!/usr/bin/env bash
# Sets up, builds and runs every test suite: once as built for use, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")

bash tools/setup.sh build-asan -DQUORV_SANITIZE=ON -DQUORV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$(nproc)")
