#!/usr/bin/env bash
# Builds the workstation and starts it in a window, with the sample
# cardiograms as its own and first current directory. Where no
# display can be opened, runs a scripted analysis headless instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target velmor velmor-headless >/dev/null
samples="$PWD/samples"
set +e
./build/velmor --home "$samples" --cwd "$samples" "$@"
code=$?
set -e
if [ "$code" -eq 1 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: running a whole scripted analysis headless instead."
  bash scripts/demo_analysis.sh build
  exit 0
fi
exit "$code"
