#!/usr/bin/env bash
# The page's strips are the desktop's: record_strips, built for this machine
# and for the page (run by Node.js), writes every seventh strip of record 100
# (both signals, every time folder), and of its first 20 seconds as
# biosig-tools' save2gdf writes them in HL7 aECG, GDF, EDF and BDF, and as
# EDFlib writes them in EDF+ and BDF+ (every third strip); compare_strips.cjs
# holds the two sets against each other. The page reads EDF and BDF on its
# own, the desktop through EDFlib. DICOM files that DCMTK's dump2dcm writes
# (make_dicom.cjs: the first 20 s in three transfer syntaxes, 12 leads in
# implicit VR) are read by the page through dicom-parser, by the desktop
# through DCMTK: their strips are held alike, and the damaged ones must be
# refused by both with the same line.
#   record_strips_test.sh RECORD-STRIPS WORK-DIR MAKE-EDF
# Exit status: 0 passed, 1 failed, 77 a needed tool is missing.
set -uo pipefail
native=$(realpath "${1:?usage: record_strips_test.sh RECORD-STRIPS WORK-DIR}")
work=${2:?usage: record_strips_test.sh RECORD-STRIPS WORK-DIR MAKE-EDF}
make_edf=$(realpath "${3:?usage: record_strips_test.sh RECORD-STRIPS WORK-DIR MAKE-EDF}")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
work=$(realpath "$work")
page=$(bash "$here/prepare.sh" "$work")
status=$?
if [ $status = 77 ]; then echo "record_strips_test: skipped"; exit 77; fi
[ $status = 0 ] || { echo "record_strips_test: FAILED: not ready to run"; exit 1; }
web=$(dirname "$page")/tools/record_strips.js
out=$work/strips
failed=0
rm -rf "$out"
mkdir -p "$out"
records=("$here/../data/mitdb-100/100.hea 7")
# 20 s of the record (7200 frames of three bytes) as a record of its own.
head -c 21600 "$here/../data/mitdb-100/100.dat" >"$out/short.dat"
printf 'short 2 360 7200\nshort.dat 212 200 11 1024 995 0 0 MLII\nshort.dat 212 200 11 1024 1011 0 0 V5\n' \
  >"$out/short.hea"
for kind in EDF:edf BDF:bdf; do
  "$make_edf" "$out/short.hea" "${kind%:*}" "$out/plus.${kind#*:}" && records+=("$out/plus.${kind#*:} 3") || failed=1
done
if command -v save2gdf >/dev/null; then
  # save2gdf takes minutes over the whole record, so it too is given 20 s.
  for kind in HL7:xml GDF:gdf EDF:edf BDF:bdf; do
    save2gdf -f="${kind%:*}" "$out/short.hea" "$out/short.${kind#*:}" </dev/null >>"$out/save2gdf.log" 2>&1 &&
      records+=("$out/short.${kind#*:} 3")
  done
else
  echo "record_strips_test: save2gdf is missing; only the WFDB record is tried"
fi
refusals=()
if command -v dump2dcm >/dev/null; then
  mkdir -p "$out/dicom"
  if made=$(node "$here/make_dicom.cjs" "$here/../data/mitdb-100/100.dat" "$out/dicom"); then
    while read -r name kind; do
      if [ "$kind" = strips ]; then records+=("$out/dicom/$name 2"); else refusals+=("$out/dicom/$name"); fi
    done <<<"$made"
  else
    echo "record_strips_test: FAILED: the DICOM files were not made"
    failed=1
  fi
else
  echo "record_strips_test: dump2dcm is missing; no DICOM file is tried"
fi
# The page's DICOM parser, as the page loads it before its records program.
page_node() { VELMOR_PAGE_DIR=$page node --no-experimental-fetch -r "$here/dicom_preload.cjs" "$web" "$@"; }
for record in "${refusals[@]}"; do
  name=$(basename "$record")
  native_line=$("$native" --refusal "$record") || { echo "record_strips_test: FAILED: $name: the desktop opened it"; failed=1; continue; }
  page_line=$(page_node --refusal "$record") || { echo "record_strips_test: FAILED: $name: the page opened it"; failed=1; continue; }
  if [ "$native_line" = "$page_line" ]; then
    echo "record_strips_test: ok: $name refused: $page_line"
  else
    printf 'record_strips_test: FAILED: %s refused otherwise:\n  desktop: %s\n  page:    %s\n' "$name" "$native_line" "$page_line"
    failed=1
  fi
done
for entry in "${records[@]}"; do
  record=${entry% *} stride=${entry##* }
  name=$(basename "$record")
  mkdir -p "$out/$name.native" "$out/$name.page"
  "$native" "$record" "$out/$name.native" "$stride" || failed=1
  # Emscripten's loader would fetch() the program where Node.js has fetch.
  page_node "$record" "$out/$name.page" "$stride" || failed=1
  if node "$here/compare_strips.cjs" "$out/$name.native" "$out/$name.page"; then
    echo "record_strips_test: ok: $name"
  else
    echo "record_strips_test: FAILED: $name: the page's strips are not the desktop's"
    failed=1
  fi
done
exit $failed
