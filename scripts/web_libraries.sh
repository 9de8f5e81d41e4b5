#!/usr/bin/env bash
# Builds the record readers' libraries for the web page: Debian's own source
# packages of the versions this machine's desktop build links (libsoxr,
# libxml2), fetched through apt-get and built with Emscripten. A build that is
# there already is left as it is.
#   bash scripts/web_libraries.sh DIR   fetch and build into DIR (DIR/prefix: headers and libraries)
# The apt configuration of the machine is not touched: the source lists and
# apt's state for them live in DIR/apt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$(realpath -m "${1:?usage: scripts/web_libraries.sh DIR}")
prefix=$out/prefix
mkdir -p "$out" "$prefix"
# Emscripten's optimizer, which its link step runs (also in the libraries'
# configure checks), finds its Node.js modules only there.
export NODE_PATH=/usr/share/nodejs

# The source package of the version of the binary package installed here, so
# that the page and the desktop programs run the same code.
installed_version() { dpkg-query -W -f='${source:Version}' "$1"; }

apt_dir=$out/apt
apt_options=(-o Dir::Etc::sourcelist=- -o Dir::Etc::sourceparts="$apt_dir/parts"
             -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -qq)
sources_listed=false
list_sources() {
  $sources_listed && return
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # The machine's own Debian archives, as deb-src, in either form of list.
  cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types:[^\n]*deb/ && /debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
      > "$apt_dir/parts/machine.sources"
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' > "$apt_dir/parts/machine.list"
  echo "web libraries: reading Debian's source lists" >&2
  apt-get "${apt_options[@]}" update >&2
  sources_listed=true
}

# Unpacks source package $1 at version $2 into $out/src/$1-$2 (apt-get checks
# the files against the archive's signed lists; dpkg-source applies
# Debian's patches). Prints the directory.
unpacked() {
  local package=$1 version=$2 dir=$out/src/$1-$2
  if [ ! -f "$dir/.unpacked" ]; then
    list_sources
    rm -rf "$dir" "$out/src/download-$package"
    mkdir -p "$out/src/download-$package"
    (cd "$out/src/download-$package" && apt-get "${apt_options[@]}" source --download-only "$package=$version" >&2)
    dpkg-source --no-check -x "$out/src/download-$package/${package}_${version#*:}.dsc" "$dir" >&2
    rm -rf "$out/src/download-$package"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# Builds and installs one library with emcmake unless its stamp says the same
# version is installed. $1 package, $2 binary package whose version to
# match; the rest are CMake options.
build_library() {
  local package=$1 binary=$2
  shift 2
  local version stamp
  version=$(installed_version "$binary")
  stamp=$prefix/.built-$package
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && return
  local src
  src=$(unpacked "$package" "$version")
  echo "web libraries: building $package $version with Emscripten" >&2
  rm -rf "$out/build-$package"
  emcmake cmake -S "$src" -B "$out/build-$package" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >&2
  cmake --build "$out/build-$package" -j"$(nproc)" >&2
  cmake --install "$out/build-$package" >&2
  rm -rf "$out/build-$package"
  echo "$version" > "$stamp"
}

# libsoxr: its single-precision engine with the four-wide vector code that
# the desktop's x86-64 build runs (the SSE intrinsics on WebAssembly's SIMD),
# so that a strip is the same to the last bit. The x86-64 switch names the
# machine whose code paths to take; there is no other use of it in libsoxr.
build_library libsoxr libsoxr0 -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF \
  -DWITH_CR64S=OFF -DWITH_DEV_TRACE=OFF -DCMAKE_C_FLAGS="-msimd128 -msse -D_M_X64 -D__STRICT_ANSI__"

# libxml2, for HL7 aECG: the reader interface the aECG reader parses with,
# nothing that reaches out of the page (no HTTP, FTP or modules) and
# no ICU, Python, zlib or lzma.
build_library libxml2 libxml2 -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_HTTP=OFF \
  -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_LZMA=OFF \
  -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_CATALOG=OFF

echo "$prefix"
