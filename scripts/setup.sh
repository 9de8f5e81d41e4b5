#!/usr/bin/env bash
# Installs the packages the build needs (Debian 12, as root or with sudo).
#   setup.sh run    only what building and running the workstation needs
#   setup.sh [test] that, and the test and fuzzing tools
#   setup.sh web    what building and running the web page needs
set -euo pipefail
run_packages=(g++ cmake make pkg-config zlib1g-dev libpng-dev libsdl2-dev console-setup-linux)
test_packages=(libgtest-dev xvfb xdotool x11-apps x11-xserver-utils imagemagick clang-16 libclang-rt-16-dev)
# netpbm: pbmtoepson, the independent check of the printer's bit-image bands.
test_packages+=(netpbm)
# emscripten: the web page's build; chromium: its browser test. dpkg-dev
# unpacks the Debian sources of the readers' libraries that the page's
# build fetches and builds for it (scripts/web_libraries.sh).
web_packages=(emscripten dpkg-dev xz-utils)
test_packages+=("${web_packages[@]}" chromium)
# velmor-import: EDF through EDFlib, resampling through libsoxr; the
# results file tests read JSON with nlohmann-json.
run_packages+=(libedf-dev libsoxr-dev)
# HL7 aECG through libxml2; biosig-tools' save2gdf writes the GDF and aECG
# files the import tests read.
run_packages+=(libxml2-dev)
test_packages+=(biosig-tools)
test_packages+=(nlohmann-json3-dev)
# The PDF report through cairo with DejaVu Sans embedded; CUPS queues as
# printers through libcups. The page serves the same DejaVu Sans files for
# its PDF, and its build reads their advance widths through FreeType (which
# libcairo2-dev brings). The tests check the PDFs with poppler-utils and
# print on a CUPS server of their own with a cups-pdf queue.
run_packages+=(libcairo2-dev libcups2-dev fonts-dejavu-core)
test_packages+=(poppler-utils cups printer-driver-cups-pdf)
# DICOM waveforms through DCMTK; its tools (dump2dcm) write the tests' files.
run_packages+=(libdcmtk-dev)
test_packages+=(dcmtk)
# --speak: speech through speech-dispatcher's client library (the server
# itself is the user's; the tests bring a stand-in).
run_packages+=(libspeechd-dev)
# The import bench's reference in Python: numpy and scipy (CI runs every
# bench once), and hyperfine to time the benches.
test_packages+=(python3-numpy python3-scipy hyperfine)
# The power-cut test watches the syncs and renames of a run through strace.
test_packages+=(strace)
packages=("${run_packages[@]}")
[ "${1:-test}" = run ] || packages+=("${test_packages[@]}")
[ "${1:-test}" = web ] && packages=("${run_packages[@]}" "${web_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing with apt-get: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  # Another install holding the package manager's lock (an update started at
  # login, a second terminal) is waited for, up to five minutes, not failed on.
  apt_waiting() {
    local deadline=$((SECONDS + 300)) err
    err=$(mktemp)
    until DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=300 "$@" 2>"$err"; do
      if ! grep -qiE "could not get lock|unable to lock|is another process using it" "$err" || [ $SECONDS -ge $deadline ]; then
        cat "$err" >&2
        rm -f "$err"
        return 1
      fi
      echo "setup: another program holds the package manager's lock; waiting for it"
      sleep 5
    done
    cat "$err" >&2
    rm -f "$err"
  }
  apt_waiting update -qq
  apt_waiting install -y -qq "${missing[@]}"
else
  echo "setup: every package needed is installed"
fi
