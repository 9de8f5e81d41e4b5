#!/bin/sh
# F10 on the results screen: a full-screen hardcopy into the default spool
# file (with the picture of the printout) and into a plain file, from the
# key read to the next key question; bytes sent per printout.
# Usage: bench/hardcopy_bench.sh [BUILD_DIR] [RUNS]   (default build, 50)
# BENCH_SMOKE=1: one run.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-50}
[ "${BENCH_SMOKE:-0}" = 1 ] && runs=1
cmake --build "$build" --target hardcopy_bench >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/program"
"$build/hardcopy_bench" "$out/program" "$runs"
