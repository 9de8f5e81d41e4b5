#!/usr/bin/env bash
# The page's strips are the desktop's: record_strips, built for this machine
# and for the page (run by Node.js), writes every seventh strip of record 100
# (both signals, every time folder), and compare_strips.cjs holds the two
# sets against each other.
#   record_strips_test.sh RECORD-STRIPS WORK-DIR
# Exit status: 0 passed, 1 failed, 77 a needed tool is missing.
set -uo pipefail
native=$(realpath "${1:?usage: record_strips_test.sh RECORD-STRIPS WORK-DIR}")
work=${2:?usage: record_strips_test.sh RECORD-STRIPS WORK-DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
work=$(realpath "$work")
page=$(bash "$here/prepare.sh" "$work")
status=$?
if [ $status = 77 ]; then echo "record_strips_test: skipped"; exit 77; fi
[ $status = 0 ] || { echo "record_strips_test: FAILED: not ready to run"; exit 1; }
web=$(dirname "$page")/tools/record_strips.js
out=$work/strips
rm -rf "$out"
mkdir -p "$out"
records=("$here/../data/mitdb-100/100.hea")
failed=0
for record in "${records[@]}"; do
  name=$(basename "$record")
  mkdir -p "$out/$name.native" "$out/$name.page"
  "$native" "$record" "$out/$name.native" 7 || failed=1
  # Emscripten's loader would fetch() the program where Node.js has fetch.
  node --no-experimental-fetch "$web" "$record" "$out/$name.page" 7 || failed=1
  if node "$here/compare_strips.cjs" "$out/$name.native" "$out/$name.page"; then
    echo "record_strips_test: ok: $name"
  else
    echo "record_strips_test: FAILED: $name: the page's strips are not the desktop's"
    failed=1
  fi
done
exit $failed
