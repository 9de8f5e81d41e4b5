#!/bin/sh
# Hostile records: what `velmor-import --list` costs on each, in wall time
# and peak memory (every thread of the one process), beside the same
# program listing record 100: an aECG tag of 160,000 attributes, a deflated
# DICOM file whose private element inflates to 20 MB of zeros, a WFDB record
# of 4,000 signals in one 5.6 MB file, a WFDB rate of 1e-300/s. Each is
# either listed or refused in one line. The scale cache is kept empty, so
# that each run weighs its record.
#   bench/hostile_records_bench.sh [BUILD-DIR]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
command -v dump2dcm >/dev/null && command -v python3 >/dev/null || exit 77
cmake --build "$build" --target velmor-import velmor-aecg velmor-dicom >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
signals=4000
attributes=160000
# BENCH_SMOKE=1: smaller cases, the same paths through the readers.
[ "${BENCH_SMOKE:-0}" = 1 ] && signals=400 && attributes=16000
python3 - "$work" "$signals" "$attributes" <<'EOF'
import sys
work, signals, attributes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
attrs = ''.join(' a%d="1"' % i for i in range(attributes))
open(work + '/attrs.xml', 'w').write(
    '<?xml version="1.0"?>\n<AnnotatedECG xmlns="urn:hl7-org:v3"><component%s/></AnnotatedECG>\n' % attrs)
frames = 700
open(work + '/wide.hea', 'w').write('wide %d 360 %d\n' % (signals, frames) +
                                    ''.join('wide.dat 16 200 11 0 0 0 0 s%d\n' % i for i in range(signals)))
open(work + '/wide.dat', 'wb').write(bytes(2 * signals * frames))
open(work + '/slow.hea', 'w').write('slow 1 1e-300 1000\nslow.dat 16 200 11 0 0 0 0 II\n')
open(work + '/slow.dat', 'wb').write(bytes(2000))
open(work + '/zeros.raw', 'wb').write(bytes(20 << 20))
open(work + '/lead.raw', 'wb').write(bytes(4000))
open(work + '/bomb.dump', 'w').write('''(0002,0001) OB 00\\01
(0002,0002) UI =TwelveLeadECGWaveformStorage
(0002,0003) UI [1.2.826.0.1.3680043.2.1]
(0002,0010) UI =LittleEndianExplicit
(0008,0016) UI =TwelveLeadECGWaveformStorage
(0008,0018) UI [1.2.826.0.1.3680043.2.1]
(0009,0010) LO [BENCH]
(0009,1010) OB =%s/zeros.raw
(5400,0100) SQ (Sequence with undefined length)
(fffe,e000) na (Item with undefined length)
(003a,0005) US 1
(003a,0010) UL 2000
(003a,001a) DS [500]
(003a,0200) SQ (Sequence with undefined length)
(fffe,e000) na (Item with undefined length)
(003a,0210) DS [5]
(fffe,e00d) na (ItemDelimitationItem)
(fffe,e0dd) na (SequenceDelimitationItem)
(5400,1004) US 16
(5400,1006) CS [SS]
(5400,1010) OW =%s/lead.raw
(fffe,e00d) na (ItemDelimitationItem)
(fffe,e0dd) na (SequenceDelimitationItem)
''' % (work, work))
EOF
dump2dcm -q +td +cl 9 "$work/bomb.dump" "$work/bomb.dcm"
measure() {
  cache=$(mktemp -d -p "$work")
  start=$(date +%s%N)
  if [ -x /usr/bin/time ]; then
    XDG_CACHE_HOME=$cache /usr/bin/time -f "%M" -o "$work/rss" "$build/velmor-import" --list "$1" >/dev/null 2>"$work/err" || true
    rss="$(cat "$work/rss" | tail -1) KB peak"
  else
    XDG_CACHE_HOME=$cache "$build/velmor-import" --list "$1" >/dev/null 2>"$work/err" || true
    rss="peak memory not measured (no /usr/bin/time)"
  fi
  end=$(date +%s%N)
  said=$(grep -v "^Command exited" "$work/err" | head -1 | cut -c1-100)
  printf '%-22s %6d ms  %s  %s\n' "$2" $(((end - start) / 1000000)) "$rss" "${said:-listed}"
}
measure "$root/tests/data/mitdb-100/100.hea" "record 100 (anchor)"
measure "$work/attrs.xml" "aECG, $attributes attrs"
measure "$work/bomb.dcm" "DICOM deflate bomb"
measure "$work/wide.hea" "WFDB, $signals signals"
measure "$work/slow.hea" "WFDB, 1e-300/s"
