#!/bin/sh
# An install into a temporary prefix: every file in place under it, the
# paths the launcher and the desktop entry name inside it, the installed
# programs running, the manual pages naming every option --help lists.
#   install_test.sh BUILD-DIR
set -u
build=$(realpath "${1:?usage: install_test.sh BUILD-DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install_test: FAILED: $*"
  exit 1
}
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(tail -n 5 "$work/install.log")"

for f in bin/velmor-headless share/velmor/samples/NORM75.CAR share/velmor/samples/README.md \
         share/man/man1/velmor-headless.1 share/doc/velmor/README.md share/doc/velmor/cardiogram-file.md; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
programs="velmor-headless velmor-import"
for f in bin/velmor-import share/man/man1/velmor-import.1; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
if [ -x "$build/velmor" ]; then
  programs="velmor velmor-headless velmor-import"
  for f in bin/velmor libexec/velmor/velmor-desktop share/applications/velmor.desktop \
           share/icons/hicolor/scalable/apps/velmor.svg share/man/man1/velmor.1; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
  done
  grep -qx "Exec=$prefix/libexec/velmor/velmor-desktop" "$prefix/share/applications/velmor.desktop" ||
    fail "the desktop entry does not start the installed launcher"
  grep -q "^Icon=velmor$" "$prefix/share/applications/velmor.desktop" || fail "the desktop entry names no icon"
  # The launcher makes the user's folder with the samples in it and starts
  # the installed program there (which, with no display, says so).
  VELMOR_DIR=$work/user env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/libexec/velmor/velmor-desktop" \
    >"$work/launch.out" 2>&1
  [ $? = 1 ] || fail "the launcher did not run velmor: $(cat "$work/launch.out")"
  [ -f "$work/user/NORM75.CAR" ] || fail "the launcher did not copy the samples"

  # A plain velmor whose own directory the user cannot write works in
  # ~/Velmor instead, and says so. The superuser writes anywhere, so it runs
  # the installed program as nobody; anyone else takes the write bit away.
  mkdir "$work/home"
  chmod 755 "$work" "$work/home"
  if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    chown 65534 "$work/home"
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  else
    chmod a-w "$prefix/bin"
    as_user=""
  fi
  HOME=$work/home VELMOR_DIR="" $as_user env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/velmor" \
    >"$work/plain.out" 2>&1
  [ $? = 1 ] || fail "the plain velmor did not run: $(cat "$work/plain.out")"
  chmod u+w "$prefix/bin"
  grep -q "cannot be written: working in $work/home/Velmor" "$work/plain.out" ||
    fail "the plain velmor did not say where it works: $(cat "$work/plain.out")"
  [ -f "$work/home/Velmor/NORM75.CAR" ] || fail "the plain velmor did not copy the samples"
fi

for p in $programs; do
  [ "$("$prefix/bin/$p" --version)" = "$p (Velmor) 1.7" ] || fail "$p --version"
  "$prefix/bin/$p" --help >"$work/help" || fail "$p --help"
  for option in $(grep -o -- '--[a-z-]*' "$work/help" | sort -u); do
    man_option=$(printf '%s' "$option" | sed 's/-/\\-/g')
    grep -qF -- "$man_option" "$prefix/share/man/man1/$p.1" || fail "man page $p.1 does not name $option"
  done
done

# The installed samples, read by the installed headless runner.
samples=$prefix/share/velmor/samples
mkdir "$work/snaps"
"$prefix/bin/velmor-headless" --drive "C=$samples" --home "$samples" --cwd "$samples" --snap-dir "$work/snaps" \
  --keys "{Down}{Enter}{Right}{snap chooser}{Esc}{Esc}" >/dev/null 2>&1 || fail "the installed velmor-headless did not run"
grep -q "NORM75.CAR" "$work/snaps/chooser.txt" || fail "the chooser does not show the installed samples"
# The program's modules lie in lib/velmor under the prefix, where the
# installed programs find them: the importer reads an aECG document through
# velmor-aecg, the runner writes the PDF report through velmor-pdf.
for m in velmor-dicom velmor-aecg velmor-pdf; do
  [ -f "$prefix/lib/velmor/$m.so" ] || fail "lib/velmor/$m.so is not installed"
done
cat >"$work/one.xml" <<'EOF'
<?xml version="1.0"?>
<AnnotatedECG xmlns="urn:hl7-org:v3"><component><series><component><sequenceSet>
<component><sequence><code code="TIME_ABSOLUTE"/><value><head value="20240305120000"/>
<increment value="0.002" unit="s"/></value></sequence></component>
<component><sequence><code code="MDC_ECG_LEAD_II"/><value><origin value="0" unit="uV"/>
<scale value="5" unit="uV"/><digits>1 2 3 4 5 6 7 8</digits></value></sequence></component>
</sequenceSet></component></series></component></AnnotatedECG>
EOF
"$prefix/bin/velmor-import" --list "$work/one.xml" >"$work/list.out" 2>&1 ||
  fail "the installed velmor-import did not read an aECG document: $(cat "$work/list.out")"
grep -q "II" "$work/list.out" || fail "velmor-import --list names no lead: $(cat "$work/list.out")"
root=$(cd "$(dirname "$0")/../.." && pwd)
keys=$(bash "$root/scripts/analysis_keys.sh")
analyse() {
  rm -rf "$work/analysis"
  mkdir "$work/analysis"
  cp "$samples/NORM75.CAR" "$work/analysis/"
  "$prefix/bin/velmor-headless" --drive "C=$work/analysis" --home "$work/analysis" --cwd "$work/analysis" \
    --keys "$keys" >/dev/null 2>"$work/analysis.err"
}
analyse || fail "the installed velmor-headless did not analyse NORM75.CAR: $(cat "$work/analysis.err")"
[ "$(head -c 5 "$work/analysis/1234_98.pdf" 2>/dev/null)" = "%PDF-" ] ||
  fail "the installed velmor-headless wrote no PDF report: $(cat "$work/analysis.err")"

# The programs themselves need none of the libraries a run may never use:
# those come with the modules, or are opened by name on first use.
for p in $programs; do
  needed=$(readelf -d "$prefix/bin/$p" | grep -Eo 'lib(dcm|oflog|ofstd|xml2|icu|cairo|pixman|freetype|fontconfig|speechd|glib|soxr|gomp|cups)[^]]*' || true)
  [ -z "$needed" ] || fail "$p links $(echo $needed) at start"
done

# A module that is missing is one line naming it; the rest goes on.
mkdir "$work/aside"
mv "$prefix/lib/velmor/velmor-aecg.so" "$prefix/lib/velmor/velmor-pdf.so" "$work/aside/"
"$prefix/bin/velmor-import" --list "$work/one.xml" >"$work/list.out" 2>&1
[ $? = 2 ] || fail "velmor-import without its aECG module did not exit 2: $(cat "$work/list.out")"
[ "$(wc -l <"$work/list.out")" = 1 ] && grep -q "one.xml: .*velmor-aecg.so is missing" "$work/list.out" ||
  fail "velmor-import without its aECG module did not say so in one line: $(cat "$work/list.out")"
analyse || fail "velmor-headless without its PDF module did not finish the analysis: $(cat "$work/analysis.err")"
[ -f "$work/analysis/1234_98.inf" ] && [ ! -e "$work/analysis/1234_98.pdf" ] ||
  fail "velmor-headless without its PDF module did not keep the report alone"
grep -q "1234_98.pdf was not written: .*velmor-pdf.so is missing" "$work/analysis.err" ||
  fail "velmor-headless without its PDF module did not say so: $(cat "$work/analysis.err")"
echo "install_test: passed"
