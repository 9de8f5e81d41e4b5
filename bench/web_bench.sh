#!/bin/sh
# Benchmarks of the web page: transfer size of every file (as served, gzip
# and brotli), load to first picture in headless Chromium with nothing
# cached, the replay's pass time measured in the page, the processor load
# with the text cursor blinking, and beside them the native window's launch
# to first picture and blinking load (from bench/window_bench.sh), in the
# same run, and the page's figures over the window's against their targets.
#   bench/web_bench.sh [BUILD-DIR]   (default: build; the native window's)
# BENCH_RUNS (page loads, default 20), BENCH_REPLAY_SECONDS (default 32,
# about ten passes) and BENCH_IDLE_SECONDS (default 20) change the lengths;
# BENCH_SMOKE=1 makes them the shortest. The page is built in
# BUILD-DIR/web-test, beside the browser test's, so that a second build is
# only what changed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${BENCH_RUNS:-20}
replay_seconds=${BENCH_REPLAY_SECONDS:-32}
idle_seconds=${BENCH_IDLE_SECONDS:-20}
if [ "${BENCH_SMOKE:-0}" = 1 ]; then runs=1 replay_seconds=4 idle_seconds=1; fi
work=$build/web-test
mkdir -p "$work"
page=$(bash "$root/tests/web/prepare.sh" "$work")
node "$root/bench/web_bench.cjs" "$page" "$work/node/node_modules" "$runs" "$replay_seconds" "$idle_seconds" \
  >"$work/bench.page"
cat "$work/bench.page"
# The native window's figures in the same run, to hold the page's against.
if [ ! -x "$build/velmor" ]; then
  echo "native window: $build/velmor is not built"
  exit 0
fi
BENCH_PARTS="launch blink" BENCH_RUNS=$runs BENCH_IDLE_SECONDS=$idle_seconds \
  sh "$root/bench/window_bench.sh" "$build" 2>/dev/null |
  grep -e "launch to first picture" -e "cursor blinking" | sed 's/^/native window: /' | tee "$work/bench.native"
# The page's figures over the window's.
figure() { sed -n "s/.*$2 \([0-9.]*\) $3.*/\1/p" "$work/$1" | head -n 1; }
ratio() {
  if [ -n "$2" ] && [ -n "$3" ]; then
    echo "page / native window, $1: $(awk "BEGIN { if ($3 > 0) printf \"%.2f\", $2 / $3; else print \"-\" }") (target: at most $4)"
  fi
}
ratio "first picture" "$(figure bench.page "nothing cached (median of [0-9]*):" ms)" "$(figure bench.native velmor ms)" 1.5
ratio "load with the cursor blinking, every thread of every process" "$(figure bench.page "page: all processes" %)" \
  "$(figure bench.native "(patient form):" %)" 2
# The same load over the browser's own least for a blink, one box turned at
# the cursor's period on an empty page: what is the page's own above it.
floor=$(sed -n "s/.*one box turned at the cursor's period: all processes \([0-9.]*\) %.*/\1/p" "$work/bench.page")
page_load=$(figure bench.page "page: all processes" %)
if [ -n "$floor" ] && [ -n "$page_load" ]; then
  echo "page / the browser's floor for a blink, load with the cursor blinking:" \
    "$(awk "BEGIN { if ($floor > 0) printf \"%.2f\", $page_load / $floor; else print \"-\" }")"
fi
