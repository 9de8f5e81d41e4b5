#!/usr/bin/env bash
# One whole scripted analysis, headless, from start to exit: the chooser, the
# patient form, four intervals, five waves, the results screen, the report
# written (and made durable on the disk) and the final snapshot.
#   bench/analysis_bench.sh [BUILD-DIR]   (default: build)
# Uses hyperfine where it is installed, a timed loop otherwise; then the
# peak memory of one run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
headless=$build/velmor-headless
runs=${BENCH_RUNS:-100}
warmup=10
# BENCH_SMOKE=1: a few runs, to show the bench still works.
[ "${BENCH_SMOKE:-0}" = 1 ] && runs=3 && warmup=1
[ -x "$headless" ] || { echo "analysis_bench: $headless is not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/program"
cp "$root/samples/NORM75.CAR" "$work/program/"
bash "$root/scripts/analysis_keys.sh" >"$work/keys"
cmd=("$headless" --drive "C=$work/program" --home "$work/program" --cwd "$work/program"
     --snap-dir "$work" --clock "1998-03-05 09:58:00" --keys-file "$work/keys")
"${cmd[@]}" >/dev/null
[ -f "$work/program/1234_98.inf" ] || { echo "analysis_bench: the analysis wrote no report"; exit 1; }

if command -v hyperfine >/dev/null 2>&1; then
  hyperfine -N --warmup "$warmup" --runs "$runs" --export-json "$work/times.json" "$(printf '%q ' "${cmd[@]}")" >/dev/null
  mean=$(sed -n 's/.*"mean": *\([0-9.e-]*\).*/\1/p' "$work/times.json" | head -n 1)
  median=$(sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$work/times.json" | head -n 1)
  echo "one whole analysis, headless ($runs runs, hyperfine): mean $(awk "BEGIN { printf \"%.2f\", $mean * 1000 }") ms," \
    "median $(awk "BEGIN { printf \"%.2f\", $median * 1000 }") ms (target: under 20 ms)"
else
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "${cmd[@]}" >/dev/null; done
  end=$(date +%s%N)
  echo "one whole analysis, headless ($runs runs, loop): mean" \
    "$(awk "BEGIN { printf \"%.2f\", ($end - $start) / $runs / 1e6 }") ms (target: under 20 ms)"
fi
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "%M" -o "$work/rss" "${cmd[@]}" >/dev/null
  echo "peak memory: $(($(cat "$work/rss") / 1024)).$(($(cat "$work/rss") % 1024 * 10 / 1024)) MB (target: under 10 MB)"
fi
