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
echo "install_test: passed"
