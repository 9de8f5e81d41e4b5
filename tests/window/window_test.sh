#!/bin/sh
# The window front-end on a real (virtual) X display: keys go to the window
# through the X server, and what the window shows must be, pixel for pixel,
# what velmor-headless draws for the same keys, scaled as the window scales.
#   window_test.sh VELMOR VELMOR-HEADLESS SCALE-PICTURE
# Exit status: 0 passed, 1 failed, 77 a needed tool is missing.
set -u
velmor=${1:?usage: window_test.sh VELMOR VELMOR-HEADLESS}
headless=${2:?usage: window_test.sh VELMOR VELMOR-HEADLESS SCALE-PICTURE}
scale=${3:?usage: window_test.sh VELMOR VELMOR-HEADLESS SCALE-PICTURE}
here=$(cd "$(dirname "$0")" && pwd)
velmor=$(realpath "$velmor")
headless=$(realpath "$headless")
scale=$(realpath "$scale")

for tool in Xvfb xdotool xmodmap import convert compare identify cc pkg-config; do
  command -v "$tool" >/dev/null 2>&1 || { echo "window_test: $tool is missing; skipped"; exit 77; }
done
pkg-config --exists x11 || { echo "window_test: the X11 development files are missing; skipped"; exit 77; }

work=$(mktemp -d)
xvfb=
app=
silent_pid=
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null; fi
  if [ -n "$silent_pid" ]; then kill "$silent_pid" 2>/dev/null; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window_test: FAILED: $*"
  exit 1
}

# Every wait below is for something to happen, given a generous deadline: a
# loaded machine (several builds at once) can take seconds for what takes
# milliseconds alone, and nothing here is a measure of speed.
patience=60
# True while fewer than $patience seconds have passed since STARTED (date +%s).
in_time() { [ $(($(date +%s) - $1)) -lt "$patience" ]; }

# The X server picks a free display itself and tells its number. It keeps
# its state when its last client leaves (-noreset): a reset would drop the
# keys bound below and refuse the next tool that connects while it is under
# way.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
started=$(date +%s)
while ! [ -s "$work/display" ] && in_time "$started"; do sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(cat "$work/display")
export DISPLAY

# shellcheck disable=SC2046  # the flags are separate words
cc -O2 -o "$work/close_window" "$here/close_window.c" $(pkg-config --cflags --libs x11) || fail "cannot build close_window"
mkdir "$work/run" "$work/expected"

# An event sent to a window that is gone passes (SDL's wake-up of its own
# event loop may come back so once the window is closed, and must not turn
# the run's exit code into 1); any other X error still ends the program as
# Xlib ends it.
probe=$(dirname "$scale")/x_errors_probe
"$probe" gone 2>"$work/probe.err" || fail "an event sent to a window that is gone ended the program: $(cat "$work/probe.err")"
"$probe" other 2>"$work/probe.err"
code=$?
{ [ "$code" = 1 ] && grep -q BadWindow "$work/probe.err"; } ||
  fail "another X error did not end the program as Xlib does (exit code $code): $(cat "$work/probe.err")"

# xdotool types a character the keyboard lacks through a key it remaps for
# that character and maps back after it: a window busy on a loaded machine
# reads that key later, under another mapping, and gets another character or
# none. The characters typed below get keys of their own first, so that no
# mapping changes while a window reads its keys.
set -- Cyrillic_zhe Cyrillic_ZHE Cyrillic_io Cyrillic_IO Cyrillic_el Cyrillic_EL Cyrillic_te Cyrillic_TE \
  Cyrillic_yeru Cyrillic_YERU Cyrillic_shorti Cyrillic_SHORTI numerosign numerosign
for code in $(xmodmap -pke | awk 'NF == 3 && $1 == "keycode" { print $2 }'); do
  [ $# -ge 2 ] || break
  xmodmap -e "keycode $code = $1 $2" || fail "cannot bind $1 to key $code"
  shift 2
done
[ $# = 0 ] || fail "too few free keys to bind $*"

# Starts velmor with the given host options and waits for its window.
start_window() {
  window_started=$(date +%s)
  (cd "$work/run" && exec "$velmor" "$@" >"$work/velmor.out" 2>"$work/velmor.err") &
  app=$!
  window=$(timeout "$patience" xdotool search --sync --onlyvisible --name '^Velmor$' | head -n 1)
  [ -n "$window" ] || fail "no window appeared: $(cat "$work/velmor.err")"
  xdotool windowfocus --sync "$window"
}

# Closes the window as a window manager would; the run must end with 255.
close_window() {
  "$work/close_window" "$window"
  wait "$app"
  code=$?
  app=
  [ "$code" = 255 ] || fail "closing the window $1 gave exit code $code, not 255; its standard error: $(cat "$work/velmor.err" 2>/dev/null)"
}

# Runs velmor-headless with a key script (host options first) and keeps the
# snapshot NAME as the picture to expect; false when it made none.
headless_picture() {
  name=$1
  script=$2
  shift 2
  rm -rf "$work/headless" && mkdir "$work/headless"
  (cd "$work/headless" && "$headless" "$@" --keys "$script{snap $name}" >/dev/null 2>&1)
  [ -f "$work/headless/$name.png" ] || return 1
  cp "$work/headless/$name.png" "$work/headless/$name.json" "$work/expected/"
}

# The readout's strip under the picture, while shown (readout=1): two rows
# of the 8 x 16 font, doubled from 2000 rows on, at most a quarter of the
# window.
readout=1
strip_height() {
  strip=0
  [ "$readout" = 1 ] || return 0
  factor=$((HEIGHT / 1000)); [ "$factor" -ge 1 ] || factor=1
  strip=$((32 * factor)); [ "$strip" -le $((HEIGHT / 4)) ] || strip=$((HEIGHT / 4))
}

# The 4:3 picture inside the window above the readout's strip, letterboxed
# as the window does it, at the size it is shown; and the headless picture
# scaled to that size by the window's own scaling.
shot() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  strip_height
  above=$((HEIGHT - strip))
  if [ $((WIDTH * 3)) -gt $((above * 4)) ]; then h=$above; w=$((above * 4 / 3)); else w=$WIDTH; h=$((WIDTH * 3 / 4)); fi
  px=$((X + (WIDTH - w) / 2)); py=$((Y + (above - h) / 2))
  import -window root "$work/root.png"
  convert "$work/root.png" -crop "${WIDTH}x${strip}+${X}+$((Y + above))" +repage "$work/strip.png" 2>/dev/null
  convert "$work/root.png" -crop "${w}x${h}+${px}+${py}" +repage "$1"
  "$scale" scale "$2" "$w" "$h" "$work/scaled.png" || fail "cannot scale $2"
}

# Waits for the window to show the expected picture NAME, or one of the
# pictures NAME.CLOCK made for each clock it may have read (blinking parts are
# caught in the phase the headless picture shows). The clock it matched is
# kept in $seen_clock.
expect_picture() {
  started=$(date +%s)
  while :; do
    for expected in "$work/expected/$1.png" "$work/expected/$1".clock*.png; do
      [ -f "$expected" ] || continue
      shot "$work/$1.png" "$expected"
      differ=$(compare -metric AE "$work/$1.png" "$work/scaled.png" null: 2>&1)
      if [ "$differ" = 0 ]; then
        case $expected in *.clock*) seen_clock=$(cat "${expected%.png}.txt") ;; esac
        echo "window_test: $1 matches the headless picture (window ${WIDTH}x${HEIGHT})"
        return 0
      fi
    done
    in_time "$started" || break
    sleep 0.1
  done
  fail "$1: $differ pixels differ from the headless picture scaled to ${w}x${h}"
}

# The key script's keys as xdotool names them, one a word.
xdotool_keys() {
  printf '%s' "$1" |
    sed 's/{Down}/ Down/g; s/{Enter}/ Return/g; s/{Right}/ Right/g; s/{Space}/ space/g; s/N/ N/g; s/K/ K/g'
}

# Waits until the part GEOMETRY of the window's screen is, pixel for pixel,
# the picture EXPECTED, else fails with WHAT. GEOMETRY is worked out anew
# from the window's place each time round, so it may use X, Y, WIDTH and HEIGHT.
await_crop() {
  started=$(date +%s)
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root "$work/root.png"
    convert "$work/root.png" -crop "$(eval "echo \"$1\"")" +repage "$work/crop.png" 2>/dev/null
    differ=$(compare -metric AE "$work/crop.png" "$2" null: 2>&1)
    [ "$differ" = 0 ] && return 0
    in_time "$started" || fail "$3: $differ pixels differ (window ${WIDTH}x${HEIGHT})"
    sleep 0.1
  done
}

# Some screens show the clock's hour and minute, read by the window at some
# moment between its start and now: velmor-headless draws such a picture NAME
# once for each minute in that span (a loaded machine may cross into the
# next), and expect_picture takes any of them.
clock_pictures() {
  name=$1
  shift
  rm -f "$work/expected/$name".*
  last=$(date +%s)
  at=$window_started
  n=0
  while [ "$at" -le "$last" ]; do
    clock=$(date -d "@$at" '+%Y-%m-%d %H:%M:%S')
    headless_picture "$name" "$@" --clock "$clock" || return 1
    mv "$work/expected/$name.png" "$work/expected/$name.clock$n.png"
    echo "$clock" >"$work/expected/$name.clock$n.txt"
    n=$((n + 1))
    at=$(((at / 60 + 1) * 60))
  done
}

# The main screen and the board message (item 4), then the same picture in a
# larger window and in a wide one that letterboxes it; closing ends with 255.
headless_picture main "" || fail "velmor-headless did not run"
headless_picture board "{Down}{Down}{Down}{Enter}" || fail "velmor-headless did not run"
start_window
expect_picture main
xdotool key --delay 30 Down Down Down Return
expect_picture board
for size in "960 720" "1000 600"; do
  # shellcheck disable=SC2086  # width and height
  xdotool windowsize --sync "$window" $size
  expect_picture board
done
# Sizes that are not whole multiples: scaled evenly, no row doubled where
# the rows it is made from differ.
for size in "640 480" "800 600"; do
  # shellcheck disable=SC2086  # width and height
  xdotool windowsize --sync "$window" $size
  expect_picture board
  "$scale" rows "$work/expected/board.png" "$work/board.png" || fail "uneven rows at $size"
done
# Alt+Enter with no window manager: the whole screen, the picture 4:3 and
# centred in it; Alt+Enter again gives the window back.
# Waits for the window's geometry, as "WxH" or "WxH+X+Y".
wait_geometry() {
  started=$(date +%s)
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    case $1 in *+*) now="${WIDTH}x${HEIGHT}+${X}+${Y}" ;; *) now="${WIDTH}x${HEIGHT}" ;; esac
    [ "$now" = "$1" ] && return 0
    in_time "$started" || break
    sleep 0.1
  done
  fail "$2 gave $now, not $1"
}
# The readout's strip holds the readout's text; Alt+R hides it, the picture
# taking the whole window, and shows it again.
ink=$(convert "$work/strip.png" -format '%[fx:mean>0?1:0]' info:)
[ "$ink" = 1 ] || fail "the readout's strip under the picture is empty"
xdotool key alt+r
readout=0
expect_picture board
xdotool key alt+r
readout=1
expect_picture board
xdotool key alt+Return
wait_geometry 1280x1024+0+0 "Alt+Enter"
expect_picture board
xdotool key alt+Return
wait_geometry 800x600 "Alt+Enter again"
expect_picture board
close_window "at the board message"
grep -q "Обнаружен" "$work/velmor.out" || fail "no greeting on standard output"

# With a sample cardiogram: the analysis up to its first measuring screen (a
# graphics picture), and text typed into the patient form's first field
# through the host's text input, Cyrillic and editing keys included.
sample=$here/../../samples/NORM75.CAR
mkdir "$work/drive"
[ -f "$sample" ] && cp "$sample" "$work/drive/"
set -- --drive "C=$work/drive" --home "$work/drive" --cwd "$work/drive"
# Item 2, the only file in the chooser, a typed time, the other fields as
# they are, Esc at the confirmation (which goes on).
to_interval="{Down}{Enter}{Right}{Enter}12:30{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}"
typed="Жёлтый №5 ab"
# The headless scenario tests answer for the road to these screens; this
# test compares pictures, so it leaves them out while the road does not lead
# to a graphics screen.
if ! [ -f "$sample" ] || ! headless_picture interval "$to_interval" "$@" ||
  ! grep -q '"mode": "graphics"' "$work/expected/interval.json"; then
  echo "window_test: velmor-headless does not reach the measuring screen; those comparisons left out"
else
  start_window "$@"
  xdotool key --delay 30 Down Return Right Return
  xdotool type --delay 30 "12:30"
  xdotool key --delay 30 Return Return Return Return Return Return Return Escape
  clock_pictures interval "$to_interval" "$@" || fail "velmor-headless did not run"
  expect_picture interval
  close_window "on the measuring screen"

  start_window "$@"
  xdotool key --delay 30 Down Return Right Return
  # The typing waits for the form to stand ready (its Cyrillic letters have
  # keys of their own, bound above).
  clock_pictures form "{Down}{Enter}{Right}{Enter}" "$@" || fail "velmor-headless did not run"
  expect_picture form
  xdotool type --delay 30 "$typed"
  # Alt+R turns the readout; it types nothing into the form.
  xdotool key alt+r alt+r
  xdotool key --delay 30 Left BackSpace Home Delete
  headless_picture typed "{Down}{Enter}{Right}{Enter}$typed{Left}{Bksp}{Home}{Del}" "$@" --clock "$seen_clock"
  expect_picture typed
  close_window "in the patient form"

  # The readout at its longest, the results screen's after Enter has written
  # the report, in the smallest window: its strip grows to hold every row of
  # it, as the window's own drawing of the headless run's last readout. The
  # walkthrough's marks on a strip of record 100 leave every wave outside its
  # norm, each said with its reason.
  analysis=$(bash "$here/../../scripts/analysis_keys.sh")
  analysis=${analysis%\{Esc\}\{Esc\}}
  mkdir "$work/record" "$work/record2"
  cp "$here/../../samples/MIT100A.CAR" "$work/record/"
  cp "$here/../../samples/MIT100A.CAR" "$work/record2/"
  (cd "$work/headless" && "$headless" --drive "C=$work/record2" --home "$work/record2" --cwd "$work/record2" \
    --readout "$work/readout.jsonl" --keys "$analysis" >/dev/null 2>&1)
  grep -q '"line": "Results: .*report written: ' "$work/readout.jsonl" ||
    fail "velmor-headless gave no readout of a written report: $(tail -n 1 "$work/readout.jsonl")"
  start_window --drive "C=$work/record" --home "$work/record" --cwd "$work/record"
  # On the screen whole: its left edge at the screen's.
  xdotool windowsize --sync "$window" 1280 720 windowmove --sync "$window" 0 0
  wait_geometry 1280x720+0+0 "resizing to 1280x720 at the screen's corner"
  # shellcheck disable=SC2046  # one key a word
  xdotool key --delay 5 $(xdotool_keys "$analysis")
  "$scale" status "$work/readout.jsonl" 1280 720 "$work/status.png" || fail "cannot draw the readout"
  rows=$(identify -format '%h' "$work/status.png")
  [ "$rows" -gt 32 ] || fail "the written report's readout fits two rows ($rows pixels): it shows no growth"
  await_crop '${WIDTH}x${rows}+${X}+$((Y + HEIGHT - rows))' "$work/status.png" \
    "the readout's strip at 1280x720 is not the whole readout"
  echo "window_test: the written report's readout shows whole at 1280x720 ($rows pixel rows)"
  close_window "on the results screen"
fi

# Waits for the overview panel at the right of a 640 x 480 picture to be,
# pixel for pixel, velmor-headless's panels/overview-1.png.
expect_panel() {
  await_crop '540x480+$((X + 640))+$Y' "$work/panels/overview-1.png" "the overview panel, against velmor-headless's"
  echo "window_test: the overview panel matches velmor-headless's"
}

# A strip opened from record 100: the overview panel stands at the right of
# the picture, at 2 pixels a millimetre in a window whose picture is 640 x
# 480, pixel for pixel the panel velmor-headless writes for the same strip;
# Alt+O hides it (typing nothing) and the picture has the window again.
record=$here/../data/mitdb-100
mkdir "$work/record" "$work/record/rec"
cp "$record/100.hea" "$record/100.dat" "$record/100.atr" "$work/record/rec/"
set -- --drive "C=$work/record" --home "$work/record" --cwd "$work/record/rec"
to_strip="{Down}{Enter}{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}{Right}{Enter}{Right}{Right}{Enter}{Right}{Right}{Enter}"
rm -rf "$work/panels" && mkdir "$work/panels"
(cd "$work/record" && "$headless" "$@" --overview "$work/panels" --keys "$to_strip" >/dev/null 2>&1)
[ -f "$work/panels/overview-1.png" ] || fail "velmor-headless wrote no overview"
start_window "$@"
# The first window is made wider for the panel (the 4:3 picture beside
# the 9:8 panel, the readout under them).
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -gt $((HEIGHT * 2)) ] || fail "the first window is ${WIDTH}x${HEIGHT}, not made wider for the overview"
xdotool windowsize --sync "$window" 1180 512
# shellcheck disable=SC2046  # one key a word
xdotool key --delay 30 $(xdotool_keys "$to_strip")
expect_panel
xdotool key alt+o
clock_pictures record_form "$to_strip" "$@" || fail "velmor-headless did not run"
expect_picture record_form
close_window "with the overview"

# With --no-overview the first window is no wider than the 4:3 picture,
# and the same strip shows no panel: the picture has the whole window.
start_window "$@" --no-overview
eval "$(xdotool getwindowgeometry --shell "$window")"
[ $((WIDTH * 3)) -le $((HEIGHT * 4 + 4)) ] ||
  fail "with --no-overview the first window is ${WIDTH}x${HEIGHT}, wider than the 4:3 picture"
# shellcheck disable=SC2046  # one key a word
xdotool key --delay 30 $(xdotool_keys "$to_strip")
clock_pictures record_form "$to_strip" "$@" || fail "velmor-headless did not run"
expect_picture record_form
close_window "with --no-overview"

# A 12-lead record (record 100's first two minutes, its two leads six times
# over): the panel is the standard page velmor-headless writes.
mkdir "$work/twelve" "$work/twelve/rec"
head -c 129600 "$record/100.dat" >"$work/twelve/p.dat"
k=0
for pair in "I II" "III aVR" "aVL aVF" "V1 V2" "V3 V4" "V5 V6"; do
  cp "$work/twelve/p.dat" "$work/twelve/rec/p$k.dat"
  set -- $pair
  printf 'p%s.dat 212 200 11 1024 995 0 0 %s\np%s.dat 212 200 11 1024 1011 0 0 %s\n' "$k" "$1" "$k" "$2"
  k=$((k + 1))
done >"$work/twelve/signals"
{ echo "ecg 12 360 43200"; cat "$work/twelve/signals"; } >"$work/twelve/rec/ecg.hea"
set -- --drive "C=$work/twelve" --home "$work/twelve" --cwd "$work/twelve/rec"
rm -rf "$work/panels" && mkdir "$work/panels"
(cd "$work/twelve" && "$headless" "$@" --overview "$work/panels" --keys "$to_strip" >/dev/null 2>&1)
[ -f "$work/panels/overview-1.png" ] || fail "velmor-headless wrote no overview of the 12-lead record"
start_window "$@"
xdotool windowsize --sync "$window" 1180 512
# shellcheck disable=SC2046  # one key a word
xdotool key --delay 30 $(xdotool_keys "$to_strip")
expect_panel
close_window "with the 12-lead overview"

# A short cardiogram file stops the program with run-time error 100: the
# window keeps the screen with the error line until a key, then exits 100.
mkdir "$work/broken"
head -c 300 "$here/../../samples/NORM75.CAR" >"$work/broken/BROKEN.CAR" 2>/dev/null ||
  printf '%0300d' 0 >"$work/broken/BROKEN.CAR"
set -- --drive "C=$work/broken" --home "$work/broken" --cwd "$work/broken"
rm -rf "$work/headless" && mkdir "$work/headless"
(cd "$work/headless" && "$headless" "$@" --keys "{Down}{Enter}{Right}{Enter}" >/dev/null 2>&1)
cp "$work/headless/final.png" "$work/expected/stopped.png" || fail "velmor-headless made no final picture"
start_window "$@"
xdotool key --delay 30 Down Return Right Return
expect_picture stopped
started=$(date +%s)
until grep -q "Runtime error 100 at" "$work/velmor.out"; do
  in_time "$started" || fail "no run-time error line on standard output"
  sleep 0.1
done
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "the window closed at the run-time error without waiting for a key"
xdotool key space
wait "$app"
code=$?
app=
[ "$code" = 100 ] || fail "the key after run-time error 100 gave exit code $code, not 100"

# F10 on the results screen with a CUPS server that takes the connection
# and never answers: the window keeps drawing (a resize is drawn anew) while
# the printout waits, and the run ends with run-time error 160 within 15 s;
# a close while it waits ends the run with 255 at once.
silent=$(dirname "$scale")/silent_server
if [ -f "$sample" ] && [ -x "$silent" ]; then
  "$silent" >"$work/silent.port" &
  silent_pid=$!
  started=$(date +%s)
  while ! [ -s "$work/silent.port" ] && in_time "$started"; do sleep 0.1; done
  [ -s "$work/silent.port" ] || fail "the silent server did not start"
  # Without the readout, whose rows follow its text, the picture has the
  # whole window at any size.
  set -- --drive "C=$work/drive" --home "$work/drive" --cwd "$work/drive" --printer cups:velmor
  readout=0
  script=$(bash "$here/../../scripts/analysis_keys.sh")
  script=${script%\{Enter\}\{Esc\}\{Esc\}}
  # The same keys for xdotool: {Name} is a key of that name, a letter itself.
  keys=$(printf '%s' "$script" | sed -e 's/{Enter}/ Return /g' -e 's/{Space}/ space /g' -e 's/{\([A-Za-z0-9]*\)}/ \1 /g' \
    -e 's/\([NK]\)/ \1 /g')
  to_results() {
    start_window "$@" --no-readout
    # shellcheck disable=SC2086  # one word a key
    xdotool key --delay 5 $keys
    clock_pictures results "$script" "$@" || fail "velmor-headless did not run"
    expect_picture results
  }
  export CUPS_SERVER="127.0.0.1:$(cat "$work/silent.port")"
  to_results "$@"
  pressed=$(date +%s)
  xdotool key F10
  xdotool windowsize --sync "$window" 900 700
  expect_picture results
  until grep -q "Runtime error 160 at" "$work/velmor.out"; do
    [ $(($(date +%s) - pressed)) -lt 15 ] || fail "F10 on a silent CUPS server gave no run-time error 160 within 15 s"
    sleep 0.1
  done
  grep -q "did not answer within" "$work/velmor.err" || fail "the message does not say the server did not answer: $(cat "$work/velmor.err")"
  xdotool key space
  wait "$app"
  code=$?
  app=
  [ "$code" = 160 ] || fail "F10 on a silent CUPS server gave exit code $code, not 160"
  echo "window_test: F10 on a silent CUPS server: the window drew while it waited, then run-time error 160"

  to_results "$@"
  xdotool key F10
  sleep 1
  close_window "while the printout waits for the server"
  ! grep -q "Runtime error" "$work/velmor.out" || fail "the close waited for the server: $(cat "$work/velmor.out")"
  unset CUPS_SERVER
  kill "$silent_pid" 2>/dev/null
  silent_pid=
  readout=1
fi

# Esc at the main menu: a normal end, with the termination line; with
# --no-readout the picture has the whole window.
headless_picture main "" || fail "velmor-headless did not run"
start_window --no-readout
readout=0
expect_picture main
xdotool key Escape
wait "$app"
code=$?
app=
[ "$code" = 0 ] || fail "Esc at the main menu gave exit code $code, not 0"
grep -q "Нормальное завершение" "$work/velmor.out" || fail "no termination line on standard output"
echo "window_test: passed"
