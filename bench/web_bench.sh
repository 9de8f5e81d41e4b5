#!/bin/sh
# Benchmarks of the web page: transfer size of every file (as served, gzip
# and brotli), load to first picture in headless Chromium with nothing
# cached, the replay's pass time measured in the page, and beside them the
# native window's launch to first picture (from bench/window_bench.sh).
#   bench/web_bench.sh [BUILD-DIR]   (default: build; the native window's)
# BENCH_RUNS (page loads, default 20) and BENCH_REPLAY_SECONDS (default 32,
# about ten passes) change the lengths; BENCH_SMOKE=1 makes them the
# shortest. The page is built in BUILD-DIR/web-test, beside the browser
# test's, so that a second build is only what changed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${BENCH_RUNS:-20}
replay_seconds=${BENCH_REPLAY_SECONDS:-32}
if [ "${BENCH_SMOKE:-0}" = 1 ]; then runs=1 replay_seconds=4; fi
work=$build/web-test
mkdir -p "$work"
page=$(bash "$root/tests/web/prepare.sh" "$work")
node "$root/bench/web_bench.cjs" "$page" "$work/node/node_modules" "$runs" "$replay_seconds"
if [ -x "$build/velmor" ]; then
  BENCH_RUNS=$runs BENCH_IDLE_SECONDS=1 BENCH_REPLAY_SECONDS=1 sh "$root/bench/window_bench.sh" "$build" 2>/dev/null |
    grep "launch to first picture" | sed 's/^/native window: /'
else
  echo "native window: $build/velmor is not built"
fi
