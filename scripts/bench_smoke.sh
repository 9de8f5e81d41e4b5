#!/usr/bin/env bash
# Runs every benchmark in bench/ once, briefly (BENCH_SMOKE=1), so that one
# that no longer builds or runs fails here. No figure is judged.
#   scripts/bench_smoke.sh [BUILD-DIR]   (default: build, already built)
# A bench that exits with 77 lacks a tool it needs and counts as skipped.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
failed=()
for bench in "$root"/bench/*.sh; do
  name=$(basename "$bench")
  echo "== $name"
  start=$(date +%s)
  BENCH_SMOKE=1 bash "$bench" "$build"
  status=$?
  case $status in
    0) echo "== $name: ran in $(($(date +%s) - start)) s" ;;
    77) echo "== $name: skipped" ;;
    *) echo "== $name: FAILED with exit status $status"; failed+=("$name") ;;
  esac
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "benchmarks that failed: ${failed[*]}"
  exit 1
fi
