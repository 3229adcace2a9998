#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while on its corpus.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET ...]   (default 10 s, every target)
# Inputs that ever crashed a target are kept in fuzz/regressions/<target>/ and replayed first;
# a new crash fails the run and leaves its input in build-fuzz/crashes/<target>/. Each target
# starts from its seeds (fuzz/seeds/<target>/, and the game's real files of that kind), with the
# words of its format from fuzz/dicts/<target>.dict; what it learns stays in build-fuzz/corpus/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" test
seconds="${1:-10}"
shift || true
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUDO_FUZZ=ON -DLUDO_TESTS=OFF -DLUDO_WINDOW=OFF >/dev/null
echo "fuzz: building the targets with clang in $build (its log: $build/build.log)"
# The build's output is kept in its log and shown when the build fails.
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 ||
  { cat "$build/build.log" >&2; echo "fuzz: the build failed" >&2; exit 1; }
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes" "$root/fuzz/seeds/$t" "$root/fuzz/regressions/$t"
  # Regressions first: each must run clean.
  if [ -n "$(ls -A "$root/fuzz/regressions/$t")" ]; then
    "$build/fuzz/$t" -runs=0 "$root/fuzz/regressions/$t" >/dev/null 2>"$build/$t.regressions.log" ||
      { cat "$build/$t.regressions.log"; echo "fuzz: $t fails on a kept regression input" >&2; exit 1; }
  fi
  # The real files of the kind are seeds too, so the fuzzer starts from whole scenes and configs.
  seeds=("$root/fuzz/seeds/$t")
  case "$t" in
    fuzz_scene_file) seeds+=("$root/assets/scenes") ;;
    fuzz_service_config) seeds+=("$root/assets/config") ;;
  esac
  dict=()
  [ -f "$root/fuzz/dicts/$t.dict" ] && dict=(-dict="$root/fuzz/dicts/$t.dict")
  echo "fuzz: $t for ${seconds}s"
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    "${dict[@]}" -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" "${seeds[@]}" \
    >"$build/$t.log" 2>&1 || { tail -40 "$build/$t.log"; echo "fuzz: $t crashed; input kept in $crashes" >&2; exit 1; }
  grep -E 'stat::number_of_executed_units|stat::new_units_added' "$build/$t.log" | sed "s/^/  $t /"
  echo "  $t corpus: $(ls "$corpus" | wc -l) inputs"
done
