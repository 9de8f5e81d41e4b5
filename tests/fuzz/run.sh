#!/bin/sh
# Builds the fuzz targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 60) on a
# working corpus in build-fuzz/ seeded from tests/fuzz/corpus/.
#   tests/fuzz/run.sh [SECONDS] [TARGET...]
# Targets: loader (cardiogram loader, sample texts), key_script (the headless
# key script), dos_names (8.3 names, aliases, masks), dicom (DICOM waveform
# ECGs through DCMTK), gdf, aecg and scp (the GDF, HL7 aECG and SCP-ECG
# record readers, through a file), wfdb (the WFDB header parser and signal
# decoder, in memory), edf (EDF, EDF+, BDF and BDF+ through
# EDFlib), wfdb_segments (a multi-segment WFDB record, its segments and
# checksums), record_folders (a WFDB record seen as folders of strips),
# mit_annotations (the MIT beat annotation reader, in memory). A finding stops the run
# with a failure and leaves its input in build-fuzz/ (crash-*, leak-*, ...).
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-loader key_script dos_names dicom gdf aecg scp wfdb edf wfdb_segments record_folders mit_annotations}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
# std::source_location needs clang 15 or later; Debian 12's clang++ is 14.
cxx=${CXX:-$(command -v clang++-16 || command -v clang++-15 || echo clang++-16)}
CXX=$cxx cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMOR_FUZZ=ON -DVELMOR_WINDOW=OFF -DVELMOR_TESTS=OFF >/dev/null
for t in $targets; do
  cmake --build "$build" --target "fuzz_$t" -j"$(nproc)" >/dev/null
done
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
for t in $targets; do
  corpus="$build/corpus-$t"
  mkdir -p "$corpus"
  cp "$root/tests/fuzz/corpus/$t"/* "$corpus"/
  # Small inputs reach deep quickly; inputs up to 64 KB reach what only
  # size shows (thousands of signals, attributes or QRS zones). An input
  # that takes more than 10 s under the sanitizers is a finding.
  # The large run tries inputs of any length at once (-len_control=0):
  # libFuzzer would otherwise grow its limit only slowly.
  for len in 4096 65536; do
    echo "fuzz_$t: $seconds s, inputs up to $len bytes"
    control=$([ "$len" -gt 4096 ] && echo 0 || echo 100)
    (cd "$build" && "./fuzz_$t" -max_total_time="$seconds" -max_len=$len -len_control="$control" -timeout=10 \
      -print_final_stats=1 "$corpus" 2>"fuzz_$t.log") || {
      tail -60 "$build/fuzz_$t.log"
      echo "fuzz_$t: FINDING (input and log in $build)"
      exit 1
    }
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)|DONE" "$build/fuzz_$t.log"
  done
done
