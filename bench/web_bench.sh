#!/bin/sh
# Benchmarks of the web page: transfer size of every file (as served, gzip
# and brotli), load to first picture in headless Chromium with nothing
# cached, the replay's pass time measured in the page, the processor load
# with the text cursor blinking, and beside them the native window's launch
# to first picture and blinking load (from bench/window_bench.sh), in the
# same run.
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
node "$root/bench/web_bench.cjs" "$page" "$work/node/node_modules" "$runs" "$replay_seconds" "$idle_seconds"
# The native window's figures in the same run, to hold the page's against.
if [ -x "$build/velmor" ]; then
  BENCH_PARTS="launch blink" BENCH_RUNS=$runs BENCH_IDLE_SECONDS=$idle_seconds \
    sh "$root/bench/window_bench.sh" "$build" 2>/dev/null |
    grep -e "launch to first picture" -e "cursor blinking" | sed 's/^/native window: /'
else
  echo "native window: $build/velmor is not built"
fi
echo "(targets: the page's first picture at most 1.5 times the native window's;" \
  "its renderer at the blinking cursor at most twice the native window's load)"
