#!/bin/sh
# Replay pass time in real time: a small program runs the replay of a loaded
# trace on the headless host with real-time delays and prints each pass, the
# median, minimum and maximum against the 2.96 s floor.
# Usage: bench/replay_bench.sh [BUILD_DIR] [PASSES]   (default build, 10)
# BENCH_SMOKE=1: one pass, and the figure is not judged.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
passes=${2:-10}
smoke=${BENCH_SMOKE:-0}
[ "$smoke" = 1 ] && passes=1
cmake --build "$build" --target replay_bench velmor-headless >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
"$build/replay_bench" "$passes" || status=$?
# Exit status 1 is a pass outside 2.96-3.00 s: a figure, which a smoke run
# on a busy machine does not judge.
[ "$smoke" = 1 ] && [ "$status" = 1 ] && status=0

# Cross-check through the whole program: velmor-headless in real time replays
# a fixture cardiogram until a key that comes 1 s before the end of the last
# pass (passes of 2.96-3.00 s), which ends the replay after that pass; the
# run's wall time over the passes gives the mean pass, start-up and chooser
# included.
mkdir -p "$out/drive" "$out/snaps"
python3 - "$out/drive/TEST.CAR" <<'PY'
import sys
def rec(t, n): b = t.encode('cp866'); return bytes([len(b)]) + b + b'\0' * (n - 1 - len(b))
data = b''.join(rec(f, 31) for f in ['05:03:1998', '10:15', 'Bench', 'M', '50', '1', 'Doctor'])
data += b''.join(rec('20' if i % 74 == 30 else '120', 4) for i in range(1, 297)) + rec('40', 4)
open(sys.argv[1], 'wb').write(data)
PY
start=$(date +%s.%N)
"$build/velmor-headless" --realtime --drive C="$out/drive" --home "$out/drive" --cwd "$out/drive" \
  --snap-dir "$out/snaps" --keys "{Down}{Down}{Enter}{Right}{Enter}{wait $((passes * 3000 - 1000))}{Space}{Esc}" >/dev/null
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n="$passes" \
  'BEGIN { printf "velmor-headless --realtime: %d passes in %.3f s, mean %.4f s a pass\n", n, e - s, (e - s) / n }'
exit $status
