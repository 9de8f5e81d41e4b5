#!/usr/bin/env bash
# Builds the workstation and starts it in a window, with a copy of the
# sample cardiograms in build/work as its own and first current directory
# (reports and printouts land there, outside what git tracks). Where no
# display can be opened, runs a scripted analysis headless instead.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "start: checking the packages the build needs (Debian 12)"
bash scripts/setup.sh run
# The tests are left out of a build for running where GoogleTest is missing.
tests=()
[ -f /usr/include/gtest/gtest.h ] || tests=(-DVELMOR_TESTS=OFF)
echo "start: configuring and building velmor, velmor-headless and velmor-import in build/ (a minute the first time)"
mkdir -p build
log=build/start.log
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >"$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build build -j"$(nproc)" --target velmor velmor-headless velmor-import >>"$log" 2>&1 || { tail -n 30 "$log"; exit 1; }
samples="$PWD/build/work"
mkdir -p "$samples"
cp -n samples/*.CAR "$samples/"
echo "start: starting the workstation in $samples, on copies of the samples; reports and printouts go there"
echo "start: (Alt+Enter: full screen; Esc or main menu item 5: exit)"
echo "start: a record of your own (WFDB, EDF, DICOM, aECG, SCP-ECG...) opens as a folder in the chooser, e.g."
echo "start:   bash scripts/start.sh --cwd tests/data/mitdb-100"
set +e
./build/velmor --home "$samples" --cwd "$samples" "$@"
code=$?
set -e
if [ "$code" -eq 1 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "start: no display here: running a whole scripted analysis headless instead."
  echo "start: (the window without a display runs on a virtual X server: Xvfb :99 & DISPLAY=:99 bash scripts/start.sh; see the README)"
  bash scripts/demo_analysis.sh build
  exit 0
fi
exit "$code"
