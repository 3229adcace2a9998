#!/usr/bin/env bash
# Builds everything with warnings as errors and with AddressSanitizer and
# UndefinedBehaviorSanitizer, builds the web version, then runs every test (the browser test
# plays the web version in Chromium; its screenshots go to build-test/web-screens/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" test
build="$root/build-test"
# Every C++ file as .clang-format lays it out (clang-format -i on a file mends it).
echo "test: checking that every C++ file is laid out as .clang-format says" >&2
(cd "$root" && git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format --dry-run -Werror)
# The README's first command, as a player starts it: run.sh's own build (a library a file, which
# the other builds here do not make), then a few seconds of the menu, headless.
echo "test: scripts/run.sh's own build in build/, then a few seconds of the menu" >&2
played="$(mktemp -d)"
menu="$(printf 'wait 3\nstate\nquit\n' | "$root/scripts/run.sh" --headless --seed 1 --data-dir "$played")"
rm -rf "$played"
grep -q '"kind":"state","scene":"Main Menu"' <<< "$menu" ||
  { echo "test: scripts/run.sh did not start the game: $menu" >&2; exit 1; }
echo "test: the web build in $build/web" >&2
"$root/scripts/web.sh" --build "$build/web"
echo "test: the sanitizer build of everything in $build" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLUDO_WERROR=ON -DLUDO_SANITIZE=ON \
  -DLUDO_WEB_DIR="$build/web" >/dev/null
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every reader of outside input, fuzzed for a short fixed time (longer: scripts/fuzz.sh SECONDS).
echo "test: fuzzing every reader of outside input" >&2
"$root/scripts/fuzz.sh" "${LUDO_FUZZ_SECONDS:-10}"
cd "$build"
echo "test: every test (ctest in $build; the soak of 10,000 matches is the longest)" >&2
ctest --output-on-failure -j"$(nproc)" --timeout 1200
