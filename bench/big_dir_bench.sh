#!/bin/sh
# Big directories: start to main screen to exit with 100,000 entries beside
# the program's home directory against none, and the file chooser opening on
# 100,000 files that match no mask (time and peak memory).
#   bench/big_dir_bench.sh [BUILD-DIR] [ENTRIES]   (default: build, 100000)
# BENCH_DIR=/dev/shm puts the directories in memory rather than on the disk
# of the temporary directory.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
entries=${2:-100000}
# BENCH_SMOKE=1: 1,000 entries, one run each.
[ "${BENCH_SMOKE:-0}" = 1 ] && entries=1000
cmake --build "$build" --target velmor-headless chooser_bench >/dev/null
work=$(mktemp -d -p "${BENCH_DIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/small/home" "$work/big/home" "$work/files"
(cd "$work/big" && seq -w 1 "$entries" | sed 's/^/F/; s/$/.TXT/' | xargs touch)
(cd "$work/files" && seq -w 1 "$entries" | sed 's/^/F/; s/$/.TXT/' | xargs touch)
runs=${BENCH_RUNS:-50}
[ "${BENCH_SMOKE:-0}" = 1 ] && runs=1
startup() {
  cd "$work/$1/home"
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do
    "$build/velmor-headless" --home . --keys "{Esc}" --clock "1998-03-05 09:58:00" >/dev/null
  done
  end=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" "$build/velmor-headless" --home . --keys "{Esc}" >/dev/null
  echo "start to exit, $2 beside the home directory: $(awk "BEGIN { printf \"%.2f\", ($end - $start) / $runs / 1e6 }") ms" \
    "mean of $runs, peak memory $(($(cat "$work/rss") / 1024)) MB"
}
startup small "no entries"
startup big "$entries entries"
/usr/bin/time -f "%M" -o "$work/rss" "$build/chooser_bench" "$work/files" "$((runs < 10 ? runs : 10))"
echo "chooser bench peak memory: $(($(cat "$work/rss") / 1024)).$(($(cat "$work/rss") % 1024 * 10 / 1024)) MB" \
  "(targets: start-up the same with and without the entries; chooser under 60 ms and 15 MB)"
