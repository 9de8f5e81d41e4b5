#!/usr/bin/env bash
# Builds everything with AddressSanitizer (and its leak checker) and
# UndefinedBehaviorSanitizer in build-asan/ and runs the unit and scenario
# tests there. Any sanitizer report fails, whichever program made it and
# whatever exit code the test expected of it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"
reports="$root/build-asan/sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
status=0
(cd build-asan && ctest --output-on-failure -j"$(nproc)") || status=1
if compgen -G "$reports/*" >/dev/null; then
  echo "sanitizer reports:" >&2
  cat "$reports"/* >&2
  status=1
fi
exit $status
