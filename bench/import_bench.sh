#!/bin/sh
# velmor-import on long records: a 1-hour and a 24-hour two-signal record
# at 360 per second, made from MIT-BIH record 100 (its signal file over and
# over, each signal's checksum recomputed), every strip of lead MLII written
# to a fresh directory each run. Beside it, on the same records: a reference
# done the plain way in Python with numpy and scipy (the record read whole,
# resample_poly, the same strip files; bench/import_reference.py), and the
# floor: a plain `cp -r` of the importer's own output into as many new
# files, the directory work of the disk that no importer can skip.
# Targets: peak memory flat in the record's length and at most 12 MB for
# the 24-hour record; time at most half the Python reference's and at most
# 1.35 times the copy's.
#   bench/import_bench.sh [BUILD-DIR]   (default: build)
# BENCH_RUNS runs of each (default 3); BENCH_SMOKE=1: the 1-hour record
# once. Uses hyperfine where installed, a timed loop otherwise; peak memory
# from /usr/bin/time. PYTHON names the interpreter (default /usr/bin/python3,
# whose python3-numpy and python3-scipy the reference needs).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
import=$build/velmor-import
record=${VELMOR_RECORD_100:-$root/tests/data/mitdb-100/100}
python=${PYTHON:-/usr/bin/python3}
runs=${BENCH_RUNS:-3}
hours="1 24"
[ "${BENCH_SMOKE:-0}" = 1 ] && runs=1 && hours=1
[ -x "$import" ] || { echo "import_bench: $import is not built"; exit 1; }
[ -f "$record.hea" ] || { echo "import_bench: no record at $record (set VELMOR_RECORD_100)"; exit 1; }
reference=yes
"$python" -c 'import numpy, scipy.signal' 2>/dev/null || { reference=; echo "import_bench: no numpy and scipy for $python; the Python reference is left out"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The record's scale is weighed at every run, as at a record's first
# import: the cache the importer keeps it in is the bench's own, emptied
# before each run.
export XDG_CACHE_HOME="$work/cache"

# Record 100 lasts 30 minutes: copies of it make the record of `hours`.
make_record() {
  name=day$1
  copies=$(($1 * 2))
  for _ in $(seq "$copies"); do cat "$record.dat"; done >"$work/$name.dat"
  awk -v n="$copies" -v rec="$name" '
    /^#/ || NF == 0 || /^[[:space:]]*$/ { print; next }
    !head { $1 = rec; $4 = $4 * n; head = 1; print; next }
    { $1 = rec ".dat"; c = ($7 * n) % 65536; if (c < 0) c += 65536; if (c >= 32768) c -= 65536; $7 = c; print }
  ' "$record.hea" >"$work/$name.hea"
}

# Mean seconds of a command over $runs runs, the output directory made
# afresh before each.
timed() {
  prep="rm -rf $work/out $work/cache && mkdir $work/out"
  if command -v hyperfine >/dev/null 2>&1; then
    hyperfine -N --runs "$runs" --prepare "sh -c '$prep'" --export-json "$work/times.json" "$1" >/dev/null 2>&1
    sed -n 's/.*"mean": *\([0-9.e-]*\).*/\1/p' "$work/times.json" | head -n 1
  else
    total=0
    for _ in $(seq "$runs"); do
      sh -c "$prep"
      start=$(date +%s%N)
      sh -c "$1" >/dev/null 2>&1
      end=$(date +%s%N)
      total=$((total + end - start))
    done
    awk "BEGIN { print $total / $runs / 1e9 }"
  fi
}

peak() {
  rm -rf "$work/out" && mkdir "$work/out"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%M" -o "$work/rss" sh -c "exec $1" >/dev/null 2>&1
    awk "BEGIN { printf \"%.1f MB\", $(cat "$work/rss") / 1024 }"
  else
    echo "(no /usr/bin/time)"
  fi
}

for h in $hours; do
  make_record "$h"
  rec=$work/day$h
  run_import="$import $rec --all --signal MLII --out $work/out"
  run_python="$python $root/bench/import_reference.py $rec $work/out"
  rm -rf "$work/out" && mkdir "$work/out"
  sh -c "$run_import" >/dev/null 2>&1 || { echo "import_bench: velmor-import failed on the $h-hour record"; exit 1; }
  strips=$(ls "$work/out" | wc -l)
  # The floor: the importer's own strips copied into as many new files.
  rm -rf "$work/made" && mv "$work/out" "$work/made"
  run_copy="cp -r $work/made $work/out/strips"

  echo "$h-hour record, $strips strips ($runs run(s) each):"
  t_import=$(timed "$run_import")
  echo "  velmor-import:    $(awk "BEGIN { printf \"%.2f\", $t_import }") s, peak memory $(peak "$run_import")"
  if [ -n "$reference" ]; then
    t_python=$(timed "$run_python")
    echo "  Python reference: $(awk "BEGIN { printf \"%.2f\", $t_python }") s, peak memory $(peak "$run_python")"
  fi
  t_copy=$(timed "$run_copy")
  echo "  cp -r of its output: $(awk "BEGIN { printf \"%.2f\", $t_copy }") s"
  line="  velmor-import takes $(awk "BEGIN { printf \"%.2f\", $t_import / $t_copy }") times the copy's time (target: at most 1.35)"
  [ -n "$reference" ] && line="$line and $(awk "BEGIN { printf \"%.2f\", $t_import / $t_python }") times the reference's"
  echo "$line"
  rm -rf "$work/made" "$work/day$h.dat"
done
