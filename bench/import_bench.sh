#!/bin/sh
# The whole of MIT-BIH record 100 (30 minutes, two signals at 360 per
# second) imported into strips: 1052 cardiogram files of lead MLII, written
# to a fresh directory each run.
#   bench/import_bench.sh [BUILD-DIR]   (default: build)
# Uses hyperfine where it is installed, a timed loop otherwise; then the
# peak memory of one run (with /usr/bin/time).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
import=$build/velmor-import
record=${VELMOR_RECORD_100:-$root/tests/data/mitdb-100/100}
runs=${BENCH_RUNS:-10}
# BENCH_SMOKE=1: one run, to show the bench still works.
[ "${BENCH_SMOKE:-0}" = 1 ] && runs=1
[ -x "$import" ] || { echo "import_bench: $import is not built"; exit 1; }
[ -f "$record.hea" ] || { echo "import_bench: no record at $record (set VELMOR_RECORD_100)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { rm -rf "$work/out" && mkdir "$work/out" && "$import" "$record" --all --out "$work/out" >/dev/null 2>&1; }
run || { echo "import_bench: velmor-import failed"; exit 1; }
echo "strips written: $(ls "$work/out" | wc -l)"

if command -v hyperfine >/dev/null 2>&1; then
  hyperfine -N --warmup 1 --runs "$runs" --prepare "sh -c 'rm -rf $work/out && mkdir $work/out'" \
    --export-json "$work/times.json" "$import $record --all --out $work/out" >/dev/null 2>&1
  mean=$(sed -n 's/.*"mean": *\([0-9.e-]*\).*/\1/p' "$work/times.json" | head -n 1)
  echo "record 100 into strips ($runs runs, hyperfine): mean $(awk "BEGIN { printf \"%.0f\", $mean * 1000 }") ms"
else
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do run; done
  end=$(date +%s%N)
  echo "record 100 into strips ($runs runs, loop, directory set-up included): mean" \
    "$(awk "BEGIN { printf \"%.0f\", ($end - $start) / $runs / 1e6 }") ms"
fi

if [ -x /usr/bin/time ]; then
  rm -rf "$work/out" && mkdir "$work/out"
  /usr/bin/time -f "%M" -o "$work/rss" "$import" "$record" --all --out "$work/out" >/dev/null 2>&1
  echo "peak memory: $(($(cat "$work/rss") / 1024)).$(($(cat "$work/rss") % 1024 * 10 / 1024)) MB"
fi
