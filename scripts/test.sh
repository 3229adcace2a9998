#!/usr/bin/env bash
# Builds everything with warnings as errors and with AddressSanitizer and
# UndefinedBehaviorSanitizer, builds the web version, then runs every test (the browser test
# plays the web version in Chromium; its screenshots go to build-test/web-screens/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" test
build="$root/build-test"
# Every C++ file as .clang-format lays it out (clang-format -i on a file mends it).
(cd "$root" && git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format --dry-run -Werror)
"$root/scripts/web.sh" --build "$build/web"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLUDO_WERROR=ON -DLUDO_SANITIZE=ON \
  -DLUDO_WEB_DIR="$build/web" >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every reader of outside input, fuzzed for a short fixed time (longer: scripts/fuzz.sh SECONDS).
"$root/scripts/fuzz.sh" "${LUDO_FUZZ_SECONDS:-10}"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 1200
