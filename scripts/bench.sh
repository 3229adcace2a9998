#!/usr/bin/env bash
# Runs the project's benchmarks and prints a Markdown table: each figure beside its baseline,
# measured in the same run, the ratio of the two and the target.
#   scripts/bench.sh [--quick] [--build-dir DIR] [--web-dir DIR]
# Without --build-dir it builds the optimised game in build-bench/, linked as one program and
# laid out by a profile (scripts/build_optimised.sh). --quick runs every benchmark once, briefly (the tests do, so that
# none of them rots); its figures mean nothing.
# Headless: whole seeded --autoplay matches on one core (taskset -c 0), against the same matches
# stepped frame by frame, and the instruction count of one match under callgrind (the match alone,
# from its fresh session to its end: the process's start, mostly the dynamic loader binding
# libcurl and its libraries, is not the match's and is left out). Window (under
# Xvfb, when it and xdotool are installed): the game against bench/sdl_baseline, through SDL's
# software renderer (SDL_FRAMEBUFFER_ACCELERATION=0) and through OpenGL. Web (bench/web): the
# web build (built into build-bench-web/ unless --web-dir names one) in Chromium as a mid-range
# phone against a bare canvas page, and Lighthouse. A full run writes its tables into BENCHMARKS.md,
# between their marks.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quick=0
build=""
web=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --build-dir) build="$2"; shift ;;
    --web-dir) web="$2"; shift ;;
    *) echo "usage: scripts/bench.sh [--quick] [--build-dir DIR] [--web-dir DIR]" >&2; exit 2 ;;
  esac
  shift
done
"$root/scripts/setup.sh" bench
if [ -z "$build" ]; then
  build="$root/build-bench"
  "$root/scripts/build_optimised.sh" "$build" -DLUDO_TESTS=OFF
fi
bench_match="$build/bench/bench_match"
export LUDO_ASSETS="$root/assets"
if [ "$quick" = 1 ]; then matches=1; reference=1; rounds=1; else matches=200; reference=20; rounds=7; fi
pin=()
command -v taskset >/dev/null && taskset -c 0 true 2>/dev/null && pin=(taskset -c 0)

rows=()
row() { rows+=("| $1 | $2 | $3 | $4 | $5 |"); }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
# "meets" when value <= limit
judge() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l ? "met" : "not met") }'; }

# --- headless ---------------------------------------------------------------------------------
median_of() { sed -n 's/.*median \([0-9.]*\) ms\/match.*/\1/p'; }
fastest() { printf '%s\n' "$@" | sort -g | head -1; }
# bench_match ends with 1 when a match did not end (a game without its end yet): still a figure.
matches_run() {
  local status=0
  "${pin[@]}" "$bench_match" "$@" || status=$?
  if [ "$status" -gt 1 ]; then echo "bench: bench_match $* failed ($status)" >&2; exit 1; fi
}
for kind in "4-player computer|--players 4" "4-player friends|--players 4 --friends" \
            "2-player friends|--players 2 --friends"; do
  name="${kind%%|*}"
  read -r -a args <<< "${kind#*|}"
  # This virtual machine runs at one of two speeds from minute to minute (its host's other work
  # slows everything on it by about 1.6 times): several rounds, each measuring both ways in turn,
  # and the fastest round of each, the figure least disturbed from outside.
  fasts=() slows=() fast_lines=""
  for _ in $(seq "$rounds"); do
    fast_line=$(matches_run "${args[@]}" --matches "$matches")
    slow_line=$(matches_run "${args[@]}" --matches "$reference" --frame-by-frame)
    echo "$fast_line" >&2
    echo "$slow_line" >&2
    fasts+=("$(median_of <<< "$fast_line")")
    slows+=("$(median_of <<< "$slow_line")")
    fast_lines+="$fast_line"$'\n'
  done
  fast=$(fastest "${fasts[@]}")
  slow=$(fastest "${slows[@]}")
  target="-"
  [ "$name" = "4-player computer" ] && target="≤ 3 ms: $(judge "$fast" 3)"
  per_s=$(awk -v m="$fast" 'BEGIN { printf "%.0f", 1000 / m }')
  unfinished=""
  grep -q UNFINISHED <<< "$fast_lines" && unfinished=" (some did not end)"
  of_rounds=""
  [ "$rounds" -gt 1 ] && of_rounds=" (fastest of $rounds rounds)"
  row "Headless $name match, median on one core$of_rounds$unfinished" "$fast ms ($per_s matches/s)" \
      "$slow ms frame by frame" "$(ratio "$fast" "$slow")" "$target"
done

# Valgrind cannot run what AddressSanitizer instruments (the test command's build).
if command -v valgrind >/dev/null && ! ldd "$bench_match" | grep -q libasan; then
  # Counted only inside playMatch (bench/match_runner.cpp), so the figure is the match's own.
  count() {
    local n
    n=$({ valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
            --toggle-collect='playMatch*' "$bench_match" --matches 1 --seed 1 "$@" 2>&1 || true; } \
        | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
    if [ -z "$n" ] || [ "$n" = 0 ]; then echo "bench: callgrind counted nothing in playMatch" >&2; exit 1; fi
    echo "$n"
  }
  fast=$(count)
  slow=$(count --frame-by-frame)
  row "Instructions of one 4-player computer match, the match alone (seed 1, callgrind)" \
      "$(awk -v n="$fast" 'BEGIN { printf "%.1f M", n / 1e6 }')" \
      "$(awk -v n="$slow" 'BEGIN { printf "%.1f M frame by frame", n / 1e6 }')" "$(ratio "$fast" "$slow")" \
      "≤ 40 M: $(judge "$fast" 40000000)"
fi

# --- window -----------------------------------------------------------------------------------
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && [ -x /usr/bin/time ] &&
   [ -x "$build/bench/sdl_baseline" ]; then
  for renderer in software opengl; do
    label="software"
    [ "$renderer" = opengl ] && label="OpenGL"
    quick_arg=()
    [ "$quick" = 1 ] && quick_arg=(--quick)
    figures=$(/usr/bin/python3 "$root/bench/window_bench.py" "$build/ludo" "$build/bench/sdl_baseline" \
                "$root/assets" "$renderer" "${quick_arg[@]}")
    while IFS=$'\t' read -r figure game base unit; do
      r=$(ratio "$game" "$base")
      case "$figure" in
        first-frame) what="Window ($label): start to first frame"; target="≤ 1.5× baseline: $(judge "$r" 1.5)" ;;
        peak-memory) what="Window ($label): peak memory (max RSS)"; target="≤ 1.5× baseline: $(judge "$r" 1.5)" ;;
        menu-idle) what="Window ($label): processor time waiting on the menu"; target="≤ 2× baseline: $(judge "$r" 2)" ;;
        match) what="Window ($label): processor time of a computer match (baseline: waiting)"; target="-" ;;
        moving-frame) what="Window ($label): processor time per frame while a pawn moves, 30 fps (baseline: a full redraw)"
                      # The frame-time target is set for the software renderer; llvmpipe's OpenGL
                      # draws on the processor too, and is shown for comparison.
                      target="≤ 3 ms: $(judge "$game" 3)"
                      [ "$renderer" = opengl ] && target="- (llvmpipe)" ;;
      esac
      row "$what" "$game $unit" "$base $unit" "$r" "$target"
    done <<< "$figures"
  done
else
  echo "bench: no Xvfb, xdotool or /usr/bin/time: the window's figures are left out" >&2
fi

# --- web -------------------------------------------------------------------------------------
native_rows=${#rows[@]}
if [ -z "$web" ] && [ "$quick" = 0 ]; then
  web="$root/build-bench-web"
  "$root/scripts/web.sh" --build "$web"
fi
if [ -n "$web" ]; then
  web_args=("$web")
  if [ "$quick" = 1 ]; then web_args+=(--quick); else web_args+=(--write "$root/BENCHMARKS.md"); fi
  web_rows=$(node "$root/bench/web/web_bench.js" "${web_args[@]}")
  while IFS= read -r line; do rows+=("$line"); done <<< "$web_rows"
else
  echo "bench: no web build named (--web-dir): the web figures are left out" >&2
fi

# The table of the first $1 rows.
table() {
  echo "Taken $(date -u '+%Y-%m-%d %H:%M') UTC at commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')" \
       "on $(nproc) processors, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)," \
       "$(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo) of memory;" \
       "load average $(cut -d' ' -f1-3 /proc/loadavg)."
  echo
  echo "| Figure | Ludo | Baseline | Ratio | Target |"
  echo "| --- | --- | --- | --- | --- |"
  printf '%s\n' "${rows[@]:0:$1}"
}
echo
table "${#rows[@]}"
# A full run puts the headless and window figures into BENCHMARKS.md between their marks (the web
# figures' section is written by bench/web/web_bench.js above).
if [ "$quick" = 0 ]; then
  table "$native_rows" | /usr/bin/python3 -c '
import sys
path, begin, end = sys.argv[1], "<!-- figures: written by scripts/bench.sh -->", "<!-- end of figures -->"
text, table = open(path, encoding="utf-8").read(), sys.stdin.read().rstrip("\n")
a, b = text.find(begin), text.find(end)
if a < 0 or b < a:
    sys.exit("bench: BENCHMARKS.md has no figures marks; the table is above")
open(path, "w", encoding="utf-8").write(text[:a] + begin + "\n" + table + "\n" + text[b:])
' "$root/BENCHMARKS.md"
fi
