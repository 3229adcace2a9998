#!/usr/bin/env bash
# Builds the game and runs it: `scripts/run.sh` opens the window; `scripts/run.sh --headless ...`
# runs it headless (see the README).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DLUDO_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" >/dev/null
exec "$root/build/ludo" "$@"
