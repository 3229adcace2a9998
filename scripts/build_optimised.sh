#!/usr/bin/env bash
# Builds the optimised game, soak and benchmarks in DIR: linked as one whole program and laid out
# by a profile of seeded headless matches of every kind. The first build of DIR makes the profile
# (a build with counters, the matches, then the real build); later builds reuse it, so only what
# changed is built again (g++ then warns of missing counts in the files changed since the profile
# was made: they are optimised without it). Delete DIR/profile to make it afresh.
#   scripts/build_optimised.sh DIR [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
shift
jobs="$(nproc)"
if [ ! -f "$build/profile/complete" ]; then
  rm -rf "$build/profile"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUDO_PROFILE=generate "$@" >/dev/null
  cmake --build "$build" -j"$jobs" --target bench_match >/dev/null
  # Seeds far from the benchmarks' own, so the profile knows the game, not those matches.
  for kind in "--players 4" "--players 4 --friends" "--players 3" "--players 2 --friends"; do
    # A match that does not end in time (status 1) still trains; anything else is a fault.
    status=0
    # shellcheck disable=SC2086
    LUDO_ASSETS="$root/assets" "$build/bench/bench_match" $kind --matches 40 --seed 900001 >/dev/null ||
      status=$?
    if [ "$status" -gt 1 ]; then echo "build_optimised: training matches failed ($status)" >&2; exit 1; fi
  done
  touch "$build/profile/complete"
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUDO_PROFILE=use "$@" >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
