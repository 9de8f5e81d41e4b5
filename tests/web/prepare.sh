#!/usr/bin/env bash
# Makes ready what the browser test and the web benchmark run on: builds the
# page into WORK-DIR/build and installs puppeteer-core into WORK-DIR/node.
#   prepare.sh WORK-DIR     prints the page's directory
# Exit status: 0 ready, 1 failed, 77 a needed tool is missing.
set -uo pipefail
work=${1:?usage: prepare.sh WORK-DIR}
here=$(cd "$(dirname "$0")" && pwd)
for tool in emcc node npm chromium; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing" >&2; exit 77; }
done
mkdir -p "$work/node"
page=$(WEB_BUILD_DIR="$work/build" bash "$here/../../scripts/web.sh" --build-only 2>"$work/build.log") ||
  { tail -n 30 "$work/build.log" >&2; echo "the page did not build" >&2; exit 1; }
cp "$here/package.json" "$work/node/"
(cd "$work/node" && npm install --no-audit --no-fund --no-package-lock --loglevel=error >"$work/npm.log" 2>&1) ||
  { cat "$work/npm.log" >&2; echo "npm could not install puppeteer-core" >&2; exit 1; }
echo "$page"
