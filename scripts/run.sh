#!/usr/bin/env bash
# Builds the game and runs it: `scripts/run.sh` opens the window; `scripts/run.sh --headless ...`
# runs it headless (see the README).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" run
"$root/scripts/build_optimised.sh" "$root/build" -DLUDO_TESTS=OFF
exec "$root/build/ludo" "$@"
