#!/usr/bin/env bash
# Builds the workstation's web page with Emscripten and serves it on this
# machine.
#   bash scripts/web.sh               build, serve on 127.0.0.1, print the address
#   bash scripts/web.sh --build-only  build and print the page's directory
# WEB_BUILD_DIR (default build-web) is where it builds; WEB_PORT (default
# 8080, 0 for any free port) where it serves.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_only=false
case "${1:-}" in
  --build-only) build_only=true ;;
  "") ;;
  *) echo "usage: scripts/web.sh [--build-only]" >&2; exit 2 ;;
esac
build=${WEB_BUILD_DIR:-$root/build-web}
bash scripts/setup.sh web >&2
# Debian's Emscripten runs its optimizer on the machine's Node.js, which
# finds its modules only there.
export NODE_PATH=/usr/share/nodejs
mkdir -p "$build/tools"
# The font converter runs here, at build time, so it is built for this machine.
if [ ! -x "$build/tools/font_table" ] || [ tools/font_table.cpp -nt "$build/tools/font_table" ]; then
  c++ -std=c++20 -O2 -Isrc -o "$build/tools/font_table" tools/font_table.cpp src/platform/cp866.cpp -lz >&2
fi
# So is the reader of the report fonts' advance widths.
if [ ! -x "$build/tools/font_advances" ] || [ tools/font_advances.cpp -nt "$build/tools/font_advances" ]; then
  c++ -std=c++20 -O2 -o "$build/tools/font_advances" tools/font_advances.cpp $(pkg-config --cflags --libs freetype2) >&2
fi
# The record readers' libraries, built for the page once.
libraries=$(bash scripts/web_libraries.sh "$build/libraries")
emcmake cmake -S src/host/web -B "$build" -DVELMOR_FONT_TABLE="$build/tools/font_table" \
  -DVELMOR_FONT_ADVANCES_TOOL="$build/tools/font_advances" \
  -DVELMOR_WEB_LIBRARIES="$libraries" >&2
cmake --build "$build" -j"$(nproc)" >&2
# The npm packages the records program reads DICOM files with, and those
# the page writes its PDF reports with, at the versions
# src/host/web/page/package.json pins, beside the programs.
npm_dir=$build/npm
if ! cmp -s src/host/web/page/package.json "$npm_dir/package.json"; then
  command -v npm >/dev/null || { echo "web.sh: npm is missing: it installs the page's DICOM parser and PDF writer" >&2; exit 1; }
  rm -rf "$npm_dir"
  mkdir -p "$npm_dir"
  cp src/host/web/page/package.json "$npm_dir/"
  (cd "$npm_dir" && npm install --no-audit --no-fund --no-package-lock --loglevel=error >&2)
fi
cp "$npm_dir/node_modules/dicom-parser/dist/dicomParser.min.js" "$npm_dir/node_modules/pako/dist/pako_inflate.min.js" \
  "$npm_dir/node_modules/pdf-lib/dist/pdf-lib.min.js" "$npm_dir/node_modules/@pdf-lib/fontkit/dist/fontkit.umd.min.js" \
  "$build/page/"
if $build_only; then
  echo "$build/page"
  exit 0
fi
exec node src/host/web/serve.mjs "$build/page" "${WEB_PORT:-8080}"
