#!/usr/bin/env bash
# Sets up, builds and runs every test suite: once as built for use, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")

# Fuzz targets (clang + libFuzzer), each run for a bounded time from its seed corpus
# (QUORV_FUZZ_SECONDS each, 17 by default: twenty targets stay within about six minutes).
# Undefined behaviour halts a target (it is built not to recover), an input that runs
# longer than 10 s counts as a hang, and any finding fails the run.
CC=clang CXX=clang++ bash tools/setup.sh build-fuzz -DQUORV_BUILD_FUZZ=ON -DQUORV_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug
for fuzzer in build-fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer" | sed 's/^fuzz_//; s/_fuzz$//')
  corpus="tests/fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "fuzzing $name for ${QUORV_FUZZ_SECONDS:-17} s"
  sandbox=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)  # the store the targets write
  QUORV_FUZZ_SANDBOX="$sandbox" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=0 \
    "$fuzzer" -max_total_time="${QUORV_FUZZ_SECONDS:-17}" -timeout=10 -rss_limit_mb=2048 "$work"
  rm -rf "$work" "$sandbox"
done

bash tools/setup.sh build-asan -DQUORV_SANITIZE=ON -DQUORV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$(nproc)")
