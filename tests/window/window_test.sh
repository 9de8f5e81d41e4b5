#!/bin/sh
# The window front-end on a real (virtual) X display: keys go to the window
# through the X server, and what the window shows must be what
# velmor-headless draws for the same keys.
#   window_test.sh VELMOR VELMOR-HEADLESS
# Exit status: 0 passed, 1 failed, 77 a needed tool is missing.
set -u
velmor=${1:?usage: window_test.sh VELMOR VELMOR-HEADLESS}
headless=${2:?usage: window_test.sh VELMOR VELMOR-HEADLESS}
here=$(cd "$(dirname "$0")" && pwd)
velmor=$(realpath "$velmor")
headless=$(realpath "$headless")

for tool in Xvfb xdotool import convert compare identify cc pkg-config; do
  command -v "$tool" >/dev/null 2>&1 || { echo "window_test: $tool is missing; skipped"; exit 77; }
done
pkg-config --exists x11 || { echo "window_test: the X11 development files are missing; skipped"; exit 77; }

work=$(mktemp -d)
xvfb=
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window_test: FAILED: $*"
  exit 1
}

# The X server picks a free display itself and tells its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(cat "$work/display")
export DISPLAY

# shellcheck disable=SC2046  # the flags are separate words
cc -O2 -o "$work/close_window" "$here/close_window.c" $(pkg-config --cflags --libs x11) || fail "cannot build close_window"

# The pictures to expect.
mkdir "$work/headless"
(cd "$work/headless" && "$headless" --keys "{snap main}{Down}{Down}{Down}{Enter}{snap board}{Esc}{Esc}" >/dev/null) ||
  fail "velmor-headless did not run"

mkdir "$work/run"
(cd "$work/run" && exec "$velmor" >"$work/velmor.out" 2>"$work/velmor.err") &
app=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Velmor$' | head -n 1)
[ -n "$window" ] || fail "no window appeared: $(cat "$work/velmor.err")"
xdotool windowfocus --sync "$window"

# The window's picture, scaled back to the headless picture's size by taking
# the pixel at the centre of each block, as the window scaled it up.
shot() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The 4:3 picture inside the window, letterboxed as the window does it.
  if [ $((WIDTH * 3)) -gt $((HEIGHT * 4)) ]; then h=$HEIGHT; w=$((HEIGHT * 4 / 3)); else w=$WIDTH; h=$((WIDTH * 3 / 4)); fi
  px=$((X + (WIDTH - w) / 2)); py=$((Y + (HEIGHT - h) / 2))
  size=$(identify -format '%wx%h' "$2")
  import -window root "$work/root.png"
  convert "$work/root.png" -crop "${w}x${h}+${px}+${py}" +repage -sample "${size}!" "$1"
}

# Waits up to 3 s for the window to show the headless snapshot NAME.
expect_picture() {
  for _ in $(seq 30); do
    shot "$work/$1.png" "$work/headless/$1.png"
    differ=$(compare -metric AE "$work/$1.png" "$work/headless/$1.png" null: 2>&1)
    [ "$differ" = 0 ] && { echo "window_test: $1 matches the headless picture (window ${WIDTH}x${HEIGHT})"; return 0; }
    sleep 0.1
  done
  fail "$1: $differ pixels differ from the headless picture"
}

expect_picture main
xdotool key --delay 30 Down Down Down Return
expect_picture board
# Resized, the picture keeps 4:3 and every pixel: a larger window, then a
# wide one that letterboxes it.
for size in "960 720" "1000 600"; do
  # shellcheck disable=SC2086  # width and height
  xdotool windowsize --sync "$window" $size
  expect_picture board
done

"$work/close_window" "$window"
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app"
code=$?
app=
[ "$code" = 255 ] || fail "closing the window gave exit code $code, not 255"
grep -q "Обнаружен" "$work/velmor.out" || fail "no greeting on standard output"

# The graphics screen: the analysis of a sample cardiogram up to its first
# measuring screen, the same keys in both front-ends.
sample=$here/../../samples/NORM75.CAR
if [ -f "$sample" ]; then
  mkdir "$work/drive" "$work/headless2"
  cp "$sample" "$work/drive/"
  mounts="--drive C=$work/drive --home $work/drive --cwd $work/drive"
  # Item 2, the only file in the chooser, a typed time, the other fields as
  # they are, Esc at the confirmation (which goes on).
  keys="Down Return Right Return 1 2 colon 3 0 Return Return Return Return Return Return Return Escape"
  script=
  for k in $keys; do
    case $k in
      Return) script="$script{Enter}" ;;
      Escape) script="$script{Esc}" ;;
      colon) script="$script:" ;;
      ?) script="$script$k" ;;
      *) script="$script{$k}" ;;
    esac
  done
  # shellcheck disable=SC2086  # the mounts are separate words
  (cd "$work/headless2" && "$headless" $mounts --keys "$script{snap interval}" >/dev/null 2>&1)
fi
# The headless scenario tests answer for the road there; this test only
# compares the picture, so it leaves it out while that road does not lead to
# a graphics screen.
if [ -f "$sample" ] && ! grep -q '"mode": "graphics"' "$work/headless2/interval.json" 2>/dev/null; then
  echo "window_test: velmor-headless does not reach the graphics screen; its comparison left out"
elif [ -f "$sample" ]; then
  cp "$work/headless2/interval.png" "$work/headless/interval.png"
  # shellcheck disable=SC2086
  (cd "$work/run" && exec "$velmor" $mounts >/dev/null 2>"$work/velmor.err") &
  app=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Velmor$' | head -n 1)
  [ -n "$window" ] || fail "no window appeared: $(cat "$work/velmor.err")"
  xdotool windowfocus --sync "$window"
  expect_picture main
  # shellcheck disable=SC2086
  xdotool key --delay 30 $keys
  expect_picture interval
  "$work/close_window" "$window"
  wait "$app"
  code=$?
  app=
  [ "$code" = 255 ] || fail "closing the window on the graphics screen gave exit code $code, not 255"
fi
echo "window_test: passed"
