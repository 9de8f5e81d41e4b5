#!/bin/sh
# The file chooser opening on a directory of 10,000 files (half of them 8.3
# names, half long names that get aliases), timed from the call to the drawn
# window. Usage: bench/chooser_bench.sh [BUILD_DIR] [RUNS]   (default build, 20)
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-20}
# BENCH_SMOKE=1: one run.
[ "${BENCH_SMOKE:-0}" = 1 ] && runs=1
cmake --build "$build" --target chooser_bench >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/files"
(cd "$out/files" && seq -w 1 5000 | sed 's/^/F/; s/$/.CAR/' | xargs touch &&
  seq -w 1 5000 | sed 's/^/recording of patient /; s/$/.car/' | tr '\n' '\0' | xargs -0 touch)
echo "$(ls "$out/files" | wc -l) files"
"$build/chooser_bench" "$out/files" "$runs"
