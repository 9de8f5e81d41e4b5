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
"$out/replay_bench" "$passes"
