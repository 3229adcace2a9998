#!/usr/bin/env bash
# Builds everything with warnings as errors and with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" test
build="$root/build-test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLUDO_WERROR=ON -DLUDO_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 1200
# Every reader of outside input, fuzzed for a short fixed time (longer: scripts/fuzz.sh SECONDS).
"$root/scripts/fuzz.sh" "${LUDO_FUZZ_SECONDS:-10}"
