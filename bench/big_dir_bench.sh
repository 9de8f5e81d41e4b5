#!/bin/sh
# Big directories: start to main screen to exit with 100,000 entries beside
# the program's home directory against none, and the file chooser opening on
# 100,000 files: ones that match no mask, listed .CAR files with 8.3 names
# (F000001.CAR), and listed ones with long names that need aliases
# (PATIENT_RECORD_000001.CAR). Each chooser figure (time and peak memory)
# stands beside `LC_ALL=C ls -1 | sort` on the same directory.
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
mkdir -p "$work/small/home" "$work/big/home"
(cd "$work/big" && seq -w 1 "$entries" | sed 's/^/F/; s/$/.TXT/' | xargs touch)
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
# Milliseconds of one LC_ALL=C ls -1 | sort in the current directory, mean
# of $runs runs (hyperfine where installed).
ls_sort_ms() {
  if command -v hyperfine >/dev/null 2>&1; then
    hyperfine -N --runs "$runs" --export-json "$work/ls.json" "sh -c 'LC_ALL=C ls -1 | sort >/dev/null'" >/dev/null 2>&1
    sed -n 's/.*"mean": *\([0-9.e-]*\).*/\1/p' "$work/ls.json" | head -n 1 | awk '{ printf "%.1f", $1 * 1000 }'
  else
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do LC_ALL=C ls -1 | sort >/dev/null; done
    end=$(date +%s%N)
    awk "BEGIN { printf \"%.1f\", ($end - $start) / $runs / 1e6 }"
  fi
}
# Kilobytes as megabytes with one decimal.
mb() { echo "$(($1 / 1024)).$(($1 % 1024 * 10 / 1024))"; }
# The chooser on $entries files named by the printf pattern $2; $1 says what
# they are. Its peak memory at the first open is the process's own after that
# open (getrusage), as a process that opens the chooser once pays it; the
# figure over all runs adds the next opens and the memory the allocator keeps
# between the fresh PCs of one process.
chooser() {
  rm -rf "$work/files" && mkdir "$work/files"
  (cd "$work/files" && seq 1 "$entries" | awk -v f="$2" '{ printf f "\n", $1 }' | xargs touch)
  /usr/bin/time -f "%M" -o "$work/rss" "$build/chooser_bench" "$work/files" "$((runs < 10 ? runs : 10))" >"$work/open"
  first=$(sed -n 's/.*first open median \([0-9.]*\) ms.*/\1/p' "$work/open")
  next=$(sed -n 's/.*next open median \([0-9.]*\) ms.*/\1/p' "$work/open")
  first_kb=$(sed -n 's/.*peak memory at the first open \([0-9]*\) KB.*/\1/p' "$work/open")
  ls_ms=$(cd "$work/files" && ls_sort_ms)
  echo "chooser on $entries $1 ($(printf "$2" 1), ...): first open $first ms, next $next ms," \
    "peak memory at the first open $(mb "$first_kb") MB ($(mb "$(cat "$work/rss")") MB over all the runs" \
    "in one process, first and next opens);" \
    "LC_ALL=C ls -1 | sort on it $ls_ms ms (targets: at most 60 ms and 15 MB, no slower than ls | sort)"
}
chooser "files that match no mask" "F%06d.TXT"
chooser "listed files with 8.3 names" "F%06d.CAR"
chooser "listed files with long names (aliased)" "PATIENT_RECORD_%06d.CAR"
