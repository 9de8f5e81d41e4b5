#!/usr/bin/env bash
# Installs the build's and the tests' packages (Debian 12, as root or with sudo).
set -euo pipefail
packages=(g++ cmake make pkg-config zlib1g-dev libpng-dev libsdl2-dev libgtest-dev
          console-setup-linux xvfb xdotool x11-apps imagemagick clang libclang-rt-14-dev)
# netpbm: pbmtoepson, the independent check of the printer's bit-image bands.
packages+=(netpbm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
