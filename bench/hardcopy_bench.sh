#!/bin/sh
# F10 on the results screen: a full-screen hardcopy into the default spool
# file (with the picture of the printout) and into a plain file, from the
# key read to the next key question; bytes sent per printout.
# Usage: bench/hardcopy_bench.sh [BUILD_DIR] [RUNS]   (default build, 50)
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-50}
cmake --build "$build" --target velmor_host velmor_core >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/program"
c++ -std=c++20 -O2 -I"$here/src" -o "$out/hardcopy_bench" "$here/bench/hardcopy_bench.cpp" \
  "$build/libvelmor_host.a" "$build/libvelmor_core.a" -lpng -lz
"$out/hardcopy_bench" "$out/program" "$runs"
