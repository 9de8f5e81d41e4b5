#!/bin/sh
# The page's PDF report (bench/web_pdf_bench.cjs): Enter on the results
# screen to the PDF offered, first and again, and its size; beside it, in
# the same run, the desktop's Enter to the next key question with its PDF
# (bench/pdf_bench.sh), its anchor.
#   bench/web_pdf_bench.sh [BUILD-DIR]   (default: build)
# BENCH_RUNS (default 10) page loads; BENCH_SMOKE=1 one. The page is built
# in BUILD-DIR/web-test, beside the browser test's.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${BENCH_RUNS:-10}
[ "${BENCH_SMOKE:-0}" = 1 ] && runs=1
work=$build/web-test
mkdir -p "$work"
status=0
page=$(bash "$root/tests/web/prepare.sh" "$work") || status=$?
[ $status = 0 ] || exit $status
node "$root/bench/web_pdf_bench.cjs" "$page" "$work/node/node_modules" "$runs"
sh "$root/bench/pdf_bench.sh" "$build" "$runs" | grep -e "report and its PDF" -e "PDF report" | sed 's/^ */desktop: /'
