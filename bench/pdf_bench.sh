#!/bin/sh
# Enter on the results screen with the PDF report beside the report file:
# the time from the key read to the next key question, with and without the
# PDF, and the PDF's size.
# Usage: bench/pdf_bench.sh [BUILD_DIR] [RUNS]   (default build, 50)
# BENCH_SMOKE=1: one run.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-50}
[ "${BENCH_SMOKE:-0}" = 1 ] && runs=1
cmake --build "$build" --target pdf_bench >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/pdf_bench" "$out" "$runs"
