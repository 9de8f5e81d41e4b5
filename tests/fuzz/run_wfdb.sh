#!/bin/sh
# Builds the WFDB fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for N seconds (default 60) on a
# corpus seeded with record 100's header and the start of its signal file.
#   tests/fuzz/run_wfdb.sh [SECONDS]
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
record=${VELMOR_RECORD_100:-$root/tests/data/mitdb-100/100}
cxx=${CXX:-$(command -v clang++-16 || command -v clang++-15 || command -v clang++)}
CXX=$cxx cmake -S "$root" -B "$build" -G "Unix Makefiles" -DVELMOR_FUZZ=ON -DVELMOR_WINDOW=OFF >/dev/null
cmake --build "$build" --target fuzz_wfdb -j8
corpus="$build/corpus-wfdb"
mkdir -p "$corpus"
if [ -f "$record.hea" ]; then
  { cat "$record.hea"; printf '\0'; head -c 3000 "$record.dat"; } > "$corpus/seed-100"
fi
printf 'r 2 250 8\nr.dat 16x2:1+2 100(3)/uV 16 0 0 0 0 II\nr.dat 16 200 16 0 0 0 0 V1\0\001\002\003\004\005\006\007\010\011\012\013\014\015\016\017\020\021\022\023\024' > "$corpus/seed-16"
printf 'r 1 360\nr.dat 80 200 8 0 0 0 0 MLII\n# 69 M\0\200\201\177\000\377' > "$corpus/seed-80"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/fuzz_wfdb" -max_total_time="$seconds" -max_len=8192 "$corpus"
