#!/bin/sh
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the loader target for N seconds
# (default 60) on a corpus seeded with the sample cardiograms.
#   tests/fuzz/run.sh [SECONDS]
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
# std::source_location needs clang 15 or later; Debian 12's clang++ is 14.
cxx=${CXX:-$(command -v clang++-16 || command -v clang++-15 || command -v clang++)}
CXX=$cxx cmake -S "$root" -B "$build" -G "Unix Makefiles" -DVELMOR_FUZZ=ON -DVELMOR_WINDOW=OFF >/dev/null
cmake --build "$build" --target fuzz_loader -j8
corpus="$build/corpus-loader"
mkdir -p "$corpus"
cp "$root"/samples/*.CAR "$corpus"/ 2>/dev/null || true
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/fuzz_loader" -max_total_time="$seconds" -max_len=4096 "$corpus"
