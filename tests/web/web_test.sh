#!/usr/bin/env bash
# The web front-end in a real browser: builds the page, installs
# puppeteer-core from npm beside it, and runs web_test.cjs in headless
# Chromium against velmor-headless.
#   web_test.sh VELMOR-HEADLESS WORK-DIR
# Exit status: 0 passed, 1 failed, 77 a needed tool is missing.
set -uo pipefail
headless=$(realpath "${1:?usage: web_test.sh VELMOR-HEADLESS WORK-DIR}")
work=${2:?usage: web_test.sh VELMOR-HEADLESS WORK-DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
work=$(realpath "$work")
page=$(bash "$here/prepare.sh" "$work")
status=$?
if [ $status = 77 ]; then echo "web_test: skipped"; exit 77; fi
[ $status = 0 ] || { echo "web_test: FAILED: not ready to run"; exit 1; }
exec node "$here/web_test.cjs" "$page" "$headless" "$here/../../samples" "$work/node/node_modules" "$work/run" \
  "$here/../data/mitdb-100"
