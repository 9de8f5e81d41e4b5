#!/bin/sh
# Benchmarks of the window front-end beside a bare SDL2 window, on a virtual
# X server of its own (Xvfb): launch to first picture, peak memory, idle
# processor load at the main menu, key press to changed picture.
#   bench/window_bench.sh [BUILD-DIR]   (default: build)
# BENCH_RUNS (launches per program, default 20), BENCH_IDLE_SECONDS
# (default 20) and BENCH_REPLAY_SECONDS (default 32, about ten passes)
# change the lengths; BENCH_SMOKE=1 makes them all the shortest.
# BENCH_PARTS picks measurements (default all): launch (first picture and
# peak memory), idle, latency, replay, blink.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
velmor=$build/velmor
runs=${BENCH_RUNS:-20}
idle_seconds=${BENCH_IDLE_SECONDS:-20}
replay_seconds=${BENCH_REPLAY_SECONDS:-32}
keys=40
if [ "${BENCH_SMOKE:-0}" = 1 ]; then runs=1 idle_seconds=1 replay_seconds=4 keys=5; fi
parts=" ${BENCH_PARTS:-launch idle latency replay blink} "
part() { case $parts in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
[ -x "$velmor" ] || { echo "window_bench: $velmor is not built"; exit 1; }
for tool in Xvfb xdotool cc pkg-config; do
  command -v "$tool" >/dev/null 2>&1 || { echo "window_bench: $tool is missing"; exit 1; }
done

work=$(mktemp -d)
xvfb=
app=
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck disable=SC2046  # the flags are separate words
cc -O2 -o "$work/bare_window" "$root/bench/bare_window.c" $(pkg-config --cflags --libs sdl2)
cc -O2 -o "$work/launch_probe" "$root/bench/launch_probe.c"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
cd "$work"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Launch to first picture and peak memory: each program runs $runs times,
# held 300 ms after its first picture so that its memory settles.
if part launch; then
probe() {
  out=$1
  shift
  : >"$out"
  for _ in $(seq "$runs"); do "$work/launch_probe" "first picture" 300 "$@" >>"$out"; done
}
VELMOR_TRACE_LATENCY=1 probe "$work/velmor.launch" "$velmor"
probe "$work/bare.launch" "$work/bare_window" surface
probe "$work/gl.launch" "$work/bare_window" default
v_launch=$(cut -d' ' -f1 "$work/velmor.launch" | median)
b_launch=$(cut -d' ' -f1 "$work/bare.launch" | median)
v_rss=$(cut -d' ' -f2 "$work/velmor.launch" | sort -n | tail -n 1)
b_rss=$(cut -d' ' -f2 "$work/bare.launch" | sort -n | tail -n 1)
echo "launch to first picture (median of $runs): velmor $((v_launch / 1000)).$((v_launch % 1000 / 100)) ms," \
  "bare SDL2 window $((b_launch / 1000)).$((b_launch % 1000 / 100)) ms, ratio" \
  "$(awk "BEGIN { printf \"%.2f\", $v_launch / $b_launch }") (target: within 1.20)"
v_own=$(cut -d' ' -f3 "$work/velmor.launch" | median)
echo "velmor's own trace line, first picture after the process's start (median of $runs):" \
  "$((v_own / 1000)).$((v_own % 1000 / 100)) ms, beside the probe's $((v_launch / 1000)).$((v_launch % 1000 / 100)) ms from its fork"
mb() { awk "BEGIN { printf \"%.1f\", $1 / 1024 }"; }
echo "peak memory (largest of $runs): velmor $(mb "$v_rss") MB, bare SDL2 window $(mb "$b_rss") MB," \
  "velmor $(mb "$((v_rss - b_rss))") MB more (target: at most 3 MB more)"
# The window opens larger than 640 x 480 (most of the screen, and the status
# line under the picture), and its pixels grow with it: a bare window of
# the same size shows what the rest of the memory is spent on.
"$velmor" >/dev/null 2>&1 &
app=$!
size=$(timeout 10 xdotool search --sync --onlyvisible --name '^Velmor$' getwindowgeometry --shell |
  awk -F= '/^WIDTH/ && !w { w = $2 } /^HEIGHT/ && !h { h = $2 } END { print w, h }')
kill "$app"; wait "$app" 2>/dev/null || true
app=
# shellcheck disable=SC2086  # width and height, two words
probe "$work/same.launch" "$work/bare_window" surface $size
s_rss=$(cut -d' ' -f2 "$work/same.launch" | sort -n | tail -n 1)
echo "a bare SDL2 window of velmor's size ($(echo "$size" | tr ' ' x)): peak memory $(mb "$s_rss") MB," \
  "velmor $(mb "$((v_rss - s_rss))") MB more"
g_launch=$(cut -d' ' -f1 "$work/gl.launch" | median)
g_rss=$(cut -d' ' -f2 "$work/gl.launch" | sort -n | tail -n 1)
echo "for comparison, a bare window through SDL's default renderer (OpenGL, here in software):" \
  "first picture $((g_launch / 1000)).$((g_launch % 1000 / 100)) ms, peak memory $((g_rss / 1024)) MB"
fi

# Processor time a process has had, in nanoseconds, over all its threads
# (the process's own schedstat counts its main thread only).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%d", t }'; }

# Idle load: the window waits at the main menu; the bare window in SDL_WaitEvent.
idle_load() {
  sleep 1
  before=$(cpu_ns "$1")
  sleep "$idle_seconds"
  after=$(cpu_ns "$1")
  awk "BEGIN { printf \"%.3f\", ($after - $before) / ($idle_seconds * 1e7) }"
}
if part idle; then
"$velmor" >/dev/null 2>&1 &
app=$!
v_idle=$(idle_load "$app")
kill "$app"; wait "$app" 2>/dev/null || true
"$work/bare_window" surface 2>/dev/null &
app=$!
b_idle=$(idle_load "$app")
kill "$app"; wait "$app" 2>/dev/null || true
app=
echo "idle processor load over ${idle_seconds} s: velmor at the main menu $v_idle %," \
  "bare SDL2 window $b_idle % of a core (target: under 0.2 %)"
fi

# Key press to changed picture: the window logs, for every key, the time
# from taking the key event to the end of presenting the changed picture.
# Each Down moves the menu bar, so every key changes the picture.
if part latency; then
VELMOR_TRACE_LATENCY=1 "$velmor" >/dev/null 2>"$work/latency.log" &
app=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Velmor$' | head -n 1)
xdotool windowfocus --sync "$window"
sleep 0.3
# shellcheck disable=SC2046  # one word a key
xdotool key --delay 120 $(for _ in $(seq "$keys"); do printf 'Down '; done)
sleep 0.3
kill "$app"; wait "$app" 2>/dev/null || true
app=
grep "key to picture" "$work/latency.log" | awk '{ print $5 }' >"$work/latency"
refresh_us=16667
count=$(wc -l <"$work/latency")
l_median=$(median <"$work/latency")
l_max=$(sort -n "$work/latency" | tail -n 1)
echo "key press to changed picture ($count keys): median $l_median us, largest $l_max us" \
  "(target: within one refresh, $refresh_us us at 60 Hz)"
fi

# Replay (main menu item 3 on one sample cardiogram): how often the growing
# trace is presented, and the processor load while it runs.
sample=$root/samples/NORM75.CAR
mkdir "$work/replay"
cp "$sample" "$work/replay/"
if part replay; then
  (cd "$work/replay" && VELMOR_TRACE_LATENCY=1 exec "$velmor" --drive "C=$work/replay" --home "$work/replay" \
    --cwd "$work/replay" >/dev/null 2>"$work/replay.log") &
  app=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Velmor$' | head -n 1)
  xdotool windowfocus --sync "$window"
  sleep 0.3
  # Item 3, then the chooser: into the file list, take its only file.
  xdotool key --delay 150 Down Down Return Right Return
  sleep 1
  start_line=$(wc -l <"$work/replay.log")
  before=$(cpu_ns "$app")
  sleep "$replay_seconds"
  after=$(cpu_ns "$app")
  end_line=$(wc -l <"$work/replay.log")
  kill "$app"; wait "$app" 2>/dev/null || true
  app=
  sed -n "$((start_line + 1)),${end_line}p" "$work/replay.log" | awk '/picture at/ { print $4 }' >"$work/frames"
  frames=$(wc -l <"$work/frames")
  awk 'NR > 1 { print $1 - last } { last = $1 }' "$work/frames" >"$work/gaps"
  gap_median=$(median <"$work/gaps")
  gap_max=$(sort -n "$work/gaps" | tail -n 1)
  echo "replay over $replay_seconds s: $frames pictures presented ($((frames / replay_seconds)) a second)," \
    "median gap $gap_median us, largest $gap_max us; processor load" \
    "$(awk "BEGIN { printf \"%.2f\", ($after - $before) / ($replay_seconds * 1e7) }") % of a core"
  # The replay asks for a key once a pass, after the clearing: the gaps
  # between those questions are the pass times.
  sed -n "$((start_line + 1)),${end_line}p" "$work/replay.log" | awk '/key test at/ { print $5 }' |
    awk 'NR > 1 { print $1 - last } { last = $1 }' >"$work/passes"
  if [ -s "$work/passes" ]; then
    echo "replay pass time ($(wc -l <"$work/passes") passes): median $(median <"$work/passes") us," \
      "smallest $(sort -n "$work/passes" | head -n 1) us, largest $(sort -n "$work/passes" | tail -n 1) us" \
      "(296 waits of 10 ms: 2960000 us at least, target under 3000000 us)"
  fi
fi

# Idle with a blinking cursor: the patient form waits for the first field.
if part blink; then
  (cd "$work/replay" && exec "$velmor" --drive "C=$work/replay" --home "$work/replay" --cwd "$work/replay" \
    >/dev/null 2>&1) &
  app=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Velmor$' | head -n 1)
  xdotool windowfocus --sync "$window"
  sleep 0.3
  xdotool key --delay 150 Down Return Right Return
  # The X server draws what the window sends it: what the user pays for
  # the blink is the window's threads and the server's together.
  sleep 1
  w_before=$(cpu_ns "$app") x_before=$(cpu_ns "$xvfb")
  sleep "$idle_seconds"
  w_after=$(cpu_ns "$app") x_after=$(cpu_ns "$xvfb")
  kill "$app"; wait "$app" 2>/dev/null || true
  app=
  load() { awk "BEGIN { printf \"%.3f\", ($1) / ($idle_seconds * 1e7) }"; }
  echo "idle processor load over ${idle_seconds} s with the text cursor blinking (patient form):" \
    "$(load "$w_after - $w_before + $x_after - $x_before") % of a core, all threads of velmor and its X server" \
    "(velmor $(load "$w_after - $w_before") %, X server $(load "$x_after - $x_before") %; target: under 0.1 %)"
fi
