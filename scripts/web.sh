#!/usr/bin/env bash
# Builds the web version of the game and serves it on this machine:
#   scripts/web.sh [PORT]        builds into build-web/ and serves it at http://localhost:PORT/
#                                (default 8000) until Ctrl-C
#   scripts/web.sh --build DIR   only builds, into DIR (the test command uses this)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-web"
port=8000
serve=1
strict=OFF
if [ "${1:-}" = --build ]; then
  build="${2:?--build needs a folder}"
  serve=0
  strict=ON
elif [ -n "${1:-}" ]; then
  port="$1"
fi

"$root/scripts/setup.sh" web
# Debian's emscripten: its optimiser finds the packaged acorn through NODE_PATH, and it is run
# with Debian's own python.
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DLUDO_WERROR=$strict >/dev/null
cmake --build "$build" -j"$(nproc)"

total=0
for f in index.html index.js index.wasm index.data; do
  total=$((total + $(gzip -9c "$build/$f" | wc -c)))
done
# The pictures and sounds are compressed already, and fetched as the scenes need them.
media=$(cat "$build"/assets/*/* | wc -c)
echo "web: the program downloads $((total / 1024)) KiB gzip-compressed (index.html, .js, .wasm, .data)," \
     "the pictures and sounds $((media / 1024)) KiB (assets/, as the scenes need them)"

if [ "$serve" = 1 ]; then
  echo "web: Ludo is served at http://localhost:$port/ (Ctrl-C stops it)"
  cd "$build"
  exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1
fi
