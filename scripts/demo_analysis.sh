#!/usr/bin/env bash
# A whole scripted analysis of a sample cardiogram in velmor-headless, for
# machines with no display: prints where the report and the snapshots of
# each screen are.
#   scripts/demo_analysis.sh [BUILD-DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
demo=$(mktemp -d /tmp/velmor-demo-XXXXXX)
mkdir "$demo/program" "$demo/snapshots"
cp "$root/samples/NORM75.CAR" "$demo/program/"
"$build/velmor-headless" --drive C="$demo/program" --home "$demo/program" --cwd "$demo/program" --snap-dir "$demo/snapshots" \
  --keys "$(bash "$root/scripts/analysis_keys.sh" snaps)"
echo "The analysis of NORM75.CAR wrote its report: $(ls "$demo"/program/*.inf)"
echo "Snapshots of each screen (text, attributes, PNG, JSON) are in $demo/snapshots"
