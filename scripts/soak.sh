#!/usr/bin/env bash
# Long runs of the whole game under AddressSanitizer and UndefinedBehaviorSanitizer, with every
# invariant of a match checked after every frame (soak/match_invariants.hpp).
# Usage: scripts/soak.sh [N]              N seeded --autoplay matches (default 10000), the kinds
#                                         in turn: 2, 3, 4 players; friends, computer
#        scripts/soak.sh storm [HOURS]    tap storms, HOURS of virtual time in all (default 1)
# Options after these: --first-seed S / --seed S, --jobs J (default: one worker for each processor
# the run may use, as `nproc` counts them). It prints its progress at every tenth of the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" run
build="$root/build-soak"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUDO_WERROR=ON -DLUDO_SANITIZE=ON \
  -DLUDO_TESTS=OFF -DLUDO_WINDOW=OFF >/dev/null
echo "soak: building ludo_soak in $build (its log: $build/build.log)" >&2
# The build's output is kept in its log and shown when the build fails.
cmake --build "$build" -j"$(nproc)" --target ludo_soak >"$build/build.log" 2>&1 ||
  { cat "$build/build.log" >&2; echo "soak: the build failed" >&2; exit 1; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LUDO_ASSETS="$root/assets"
if [ "${1:-}" = storm ]; then
  shift
  hours="${1:-1}"
  shift || true
  exec "$build/soak/ludo_soak" storm "$hours" "$@"
fi
matches="${1:-10000}"
shift || true
exec "$build/soak/ludo_soak" matches "$matches" "$@"
