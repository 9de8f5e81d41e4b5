#!/bin/sh
# Headless start to main screen to exit: velmor-headless greets, saves the
# screen, draws the main screen and menu, takes Esc, puts the screen back,
# writes the termination line and its final snapshot.
#   bench/startup_bench.sh [BUILD-DIR]   (default: build)
# Uses hyperfine where it is installed, a timed loop otherwise; then the
# peak memory of one run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
headless=$build/velmor-headless
runs=${BENCH_RUNS:-200}
warmup=10
# BENCH_SMOKE=1: a few runs, to show the bench still works.
[ "${BENCH_SMOKE:-0}" = 1 ] && runs=3 && warmup=1
[ -x "$headless" ] || { echo "startup_bench: $headless is not built"; exit 1; }
work=$(mktemp -d)
shm=
trap 'rm -rf "$work" $shm' EXIT
cd "$work"
run() { "$headless" --keys "{Esc}" --clock "1998-03-05 09:58:00" >/dev/null; }
run || { echo "startup_bench: velmor-headless --keys {Esc} failed"; exit 1; }

# Every run writes its final snapshot (four files) into the working
# directory, so the file system counts: replacing files on a disk mounted
# with discard costs a few milliseconds that memory (/dev/shm) does not.
measure() {
  where=$1
  cd "$2"
  if command -v hyperfine >/dev/null 2>&1; then
    hyperfine -N --warmup "$warmup" --runs "$runs" --export-json "$work/times.json" \
      "$headless --keys {Esc} --clock '1998-03-05 09:58:00'" >/dev/null
    mean=$(sed -n 's/.*"mean": *\([0-9.e-]*\).*/\1/p' "$work/times.json" | head -n 1)
    median=$(sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$work/times.json" | head -n 1)
    echo "headless start to main screen to exit, snapshot $where ($runs runs, hyperfine):" \
      "mean $(awk "BEGIN { printf \"%.2f\", $mean * 1000 }") ms," \
      "median $(awk "BEGIN { printf \"%.2f\", $median * 1000 }") ms (target: under 10 ms)"
  else
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do run; done
    end=$(date +%s%N)
    echo "headless start to main screen to exit, snapshot $where ($runs runs, loop): mean" \
      "$(awk "BEGIN { printf \"%.2f\", ($end - $start) / $runs / 1e6 }") ms (target: under 10 ms)"
  fi
  cd "$work"
}
measure "on $(df --output=source "$work" | tail -n 1)" "$work"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm=$(mktemp -d /dev/shm/startup_bench.XXXXXX)
  measure "in memory (/dev/shm)" "$shm"
  rm -rf "$shm"
fi

if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "%M" -o "$work/rss" "$headless" --keys "{Esc}" >/dev/null
  echo "headless peak memory: $(($(cat "$work/rss") / 1024)).$(($(cat "$work/rss") % 1024 * 10 / 1024)) MB"
fi
