#!/bin/sh
# The file chooser opening on a directory of 10,000 files (half of them 8.3
# names, half long names that get aliases), timed from the call to the drawn
# window. Then a record opened as folders: MIT-BIH record 100 (30 minutes)
# and a 24-hour record made from it, timed from the first listing of the
# record's folder to the bytes of its first strip: cold (the whole record
# weighed for its one scale, both signals), warm (the scale from the cache),
# and beside them the strip weighed alone as before a record had one scale,
# on the clock and in processor time over every thread; with the peak
# memory of each (targets: the 24-hour record at most 1 s
# cold and 50 ms warm, record 100 at most 100 ms cold; the 24-hour record's
# peak memory within 2 MB of record 100's).
# Usage: bench/chooser_bench.sh [BUILD_DIR] [RUNS]   (default build, 20)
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

record=${VELMOR_RECORD_100:-$here/tests/data/mitdb-100/100}
[ -f "$record.hea" ] || { echo "chooser_bench: no record at $record (set VELMOR_RECORD_100)"; exit 1; }
# A day of record 100 over and over: 48 copies of its signal file, each
# signal's checksum 48 times its own.
mkdir "$out/day"
for _ in $(seq 48); do cat "$record.dat"; done >"$out/day/day.dat"
awk '
  /^#/ || NF == 0 || /^[[:space:]]*$/ { print; next }
  !head { $1 = "day"; $4 = $4 * 48; head = 1; print; next }
  { $1 = "day.dat"; c = ($7 * 48) % 65536; if (c < 0) c += 65536; if (c >= 32768) c -= 65536; $7 = c; print }
' "$record.hea" >"$out/day/day.hea"
for rec in "$record.hea" "$out/day/day.hea"; do
  "$build/chooser_bench" --record "$rec" "$runs"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%M" -o "$out/rss" "$build/chooser_bench" --record "$rec" 1 >/dev/null
    echo "  peak memory: $(($(cat "$out/rss") / 1024)).$(($(cat "$out/rss") % 1024 * 10 / 1024)) MB"
  fi
done
