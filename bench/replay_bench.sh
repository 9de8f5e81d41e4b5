#!/bin/sh
# Replay pass time in real time: builds a small program that runs the replay
# of a loaded trace on the headless host with real-time delays and prints
# each pass, the median, minimum and maximum against the 2.96 s floor.
# Usage: bench/replay_bench.sh [BUILD_DIR] [PASSES]   (default build, 10)
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
passes=${2:-10}
cmake --build "$build" --target velmor_host velmor_core >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
c++ -std=c++20 -O2 -I"$here/src" -o "$out/replay_bench" \
  "$here/bench/replay_bench.cpp" \
  "$here/src/host/headless/headless_host.cpp" \
  "$here/src/host/headless/key_script.cpp" \
  "$here/src/host/headless/snapshot.cpp" \
  "$build/libvelmor_host.a" "$build/libvelmor_core.a" -lpng -lz
status=0
"$out/replay_bench" "$passes" || status=$?

# Cross-check through the whole program: velmor-headless in real time replays
# a fixture cardiogram until a key that comes 29 s in, which ends the replay
# after pass 10 (passes of 2.96-3.00 s); the run's wall time over 10 gives
# the mean pass, start-up and chooser included.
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
  --snap-dir "$out/snaps" --keys '{Down}{Down}{Enter}{Right}{Enter}{wait 29000}{Space}{Esc}' >/dev/null
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "velmor-headless --realtime: 10 passes in %.3f s, mean %.4f s a pass\n", e - s, (e - s) / 10 }'
exit $status
