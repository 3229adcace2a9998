#!/usr/bin/env bash
# Builds the game and runs it: `scripts/run.sh` opens the window; `scripts/run.sh --headless ...`
# runs it headless (see the README). The build is a plain optimised one of the game alone, in
# build/; the benchmarks make their own, laid out by a profile (scripts/build_optimised.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" run
# LUDO_PROFILE is emptied in case build/ was once made with a profile. Each library is compiled
# as one file (a unity build): the standard and JSON headers are then read once a library rather
# than once a source file, which halves the first build's processor time. Ninja starts on a
# library without waiting for the ones below it to be archived, so two processors stay busy.
if [ -f "$root/build/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$root/build/CMakeCache.txt"; then
  rm -rf "$root/build"  # made with Make by an earlier version; CMake cannot switch it over
fi
cmake -G Ninja -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DLUDO_TESTS=OFF -DLUDO_PROFILE= \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 >/dev/null
# Ninja writes a failed compile's messages to standard output: kept aside and shown only then.
cmake --build "$root/build" -j"$(nproc)" --target ludo >"$root/build/build.log" 2>&1 ||
  { cat "$root/build/build.log" >&2; exit 1; }
exec "$root/build/ludo" "$@"
