#!/usr/bin/env bash
# Installs what the game needs to build, run and be tested, when it is missing: Debian packages,
# and for the browser test its npm packages. Usage: scripts/setup.sh [run|web|test|bench]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-run}"

packages=(build-essential cmake ninja-build pkg-config nlohmann-json3-dev
          libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
          libstb-dev libcurl4-openssl-dev xdg-utils
          libssl-dev libboost-dev)
if [ "$mode" = web ] || [ "$mode" = test ]; then
  # The web build: Debian's emscripten (its system libraries come prebuilt, nothing is fetched).
  packages+=(emscripten python3)
fi
if [ "$mode" = test ] || [ "$mode" = bench ]; then
  # The benchmarks (the tests run them once, briefly): callgrind, max RSS, the window under Xvfb,
  # the web build in Chromium.
  packages+=(valgrind time xvfb xdotool chromium)
fi
if [ "$mode" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick
             clang libclang-rt-14-dev clang-format chromium)
fi
# Node.js may come from elsewhere than Debian (it brings its own npm then): ask for the commands.
if [ "$mode" = web ] || [ "$mode" = test ] || [ "$mode" = bench ]; then
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || [ "$mode" = web ] || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "setup: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
fi

# An npm folder's packages, exactly as locked, when the one named is not installed at its version.
npm_folder() {
  local dir="$1" package="$2"
  if ! node -e '
      const lock = require(process.argv[1] + "/package-lock.json").packages["node_modules/" + process.argv[2]].version;
      process.exit(require(process.argv[1] + "/node_modules/" + process.argv[2] + "/package.json").version === lock ? 0 : 1);
    ' "$dir" "$package" 2>/dev/null; then
    echo "setup: installing the npm packages of $dir" >&2
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >&2)
  fi
}
if [ "$mode" = bench ]; then
  # The web benchmark drives Chromium with the browser test's driver, and runs Lighthouse.
  npm_folder "$root/tests/web" playwright-core
  npm_folder "$root/bench/web" lighthouse
fi

if [ "$mode" = test ]; then
  # The browser test's driver, exactly as locked; it drives Debian's Chromium and downloads no
  # browser of its own.
  npm_folder "$root/tests/web" playwright-core
fi
