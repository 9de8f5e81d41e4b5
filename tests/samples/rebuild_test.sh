#!/bin/sh
# The sample cardiograms rebuild from the repository alone, byte for byte.
#   rebuild_test.sh MAKE_SAMPLES SOURCE-DIR
set -u
tool=${1:?usage: rebuild_test.sh MAKE_SAMPLES SOURCE-DIR}
source=${2:?usage: rebuild_test.sh MAKE_SAMPLES SOURCE-DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" "$work" "$source/samples/tool/mitdb100-mlii.txt" >/dev/null || { echo "rebuild_test: make_samples failed"; exit 1; }
status=0
for f in "$source"/samples/*.CAR; do
  cmp -s "$f" "$work/$(basename "$f")" || { echo "rebuild_test: $(basename "$f") differs"; status=1; }
done
[ "$(ls "$work" | wc -l)" = "$(ls "$source"/samples/*.CAR | wc -l)" ] || { echo "rebuild_test: other files made"; status=1; }
exit $status
