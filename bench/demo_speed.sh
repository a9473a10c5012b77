#!/usr/bin/env bash
# bench/demo_speed.sh [BUILD_DIR] [--full]: how fast the demo runs and what it costs.
#  1. the whole demo --headless with the silent device and with a Sound Blaster 16 at
#     44,100 Hz: song time over wall time (target: at least 200 times real time);
#  2. the time from exec to the title picture on the screen of a virtual display (Xvfb), as
#     the X server has it, median of RUNS (default 9), beside the floor: a program that only
#     shows a prepared picture (target: median at most 100 ms);
#  3. the time from a key press that seeks (Page Down from the picture of scene 4 to the sprite
#     scene, Page Up back) to the new picture on that screen, median of seven each way: a run
#     again from power-on to 153.6 s and to 122.9 s (aim: at most 300 ms);
#  4. with --full, a whole real-time run in a window, sound to SDL's dummy device: CPU use per
#     scene and over the run (targets: at most 3% of one core in the sprite scene, 2% over
#     the run), beside the floor showing one picture, then a new frame at every retrace; then
#     the same run with --scaling crt (aim: at most 1.5 times sharp's CPU over the run).
# Needs the benchmark programs: cmake --build BUILD_DIR --target benchmarks
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
full=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT
cp "$build"/data/*.tav "$work"/
cd "$work"

headless() {
  local name=$1 cfg=$2
  printf "$cfg" > SOUND.CFG
  local start end song
  start=$(date +%s.%N)
  "$build"/bin/demo --headless --trace > /dev/null 2> trace.txt
  end=$(date +%s.%N)
  song=$(awk '$1 == "end" { print $2 / 1000 }' trace.txt)
  awk -v n="$name" -v s="$song" -v a="$start" -v b="$end" \
    'BEGIN { w = b - a; printf "headless %-22s %6.1f s of demo in %5.2f s: %5.0fx real time\n", n, s, w, s / w }'
}
headless "silent device" '\000\000\040\002\007\001\200\076'
headless "Sound Blaster 16 44.1k" '\004\000\040\002\005\001\104\254'

# The CPU that catching up on a whole run costs, as a whole process: a run from power-on to
# the end, headless, which is what a seek to the end does before it shows anything.
printf '\004\000\040\002\005\001\104\254' > SOUND.CFG
TIMEFORMAT="CPU to reach the end from power-on (Sound Blaster 16 44.1k): %U s user + %S s system"
time "$build"/bin/demo --headless --start 230 > /dev/null
TIMEFORMAT="the same, a straight headless run to the end:                   %U s user + %S s system"
time "$build"/bin/demo --headless > /dev/null
unset TIMEFORMAT

# Under a virtual display with no window manager, watched from the X server by xwatch; the
# floor is window_floor, which only shows prepared frames of the same size.
for tool in xwatch window_floor; do
  [ -x "$build/bin/$tool" ] || { echo "build $tool first: cmake --build $build --target benchmarks"; exit 1; }
done
exec 3> display.txt
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset > /dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=":$(cat display.txt)" SDL_AUDIODRIVER=dummy
printf '\001\000\040\002\007\001\200\076' > SOUND.CFG

# Milliseconds from exec until the window shows a pixel that is not black, RUNS times each,
# the demo and the floor in turns; the median and the best of each.
runs=${RUNS:-9}
: > demo.ms; : > floor.ms
for _ in $(seq "$runs"); do
  "$build"/bin/xwatch first -- "$build"/bin/demo >> demo.ms || true
  "$build"/bin/xwatch first -- "$build"/bin/window_floor >> floor.ms || true
done
for name in demo floor; do
  sort -n "$name.ms" | awk -v n="$name" '{ v[NR] = $1 } END {
    printf "first picture on screen, %-5s median %6.1f ms, best %6.1f ms (%d runs)\n", n, v[int((NR + 1) / 2)], v[1], NR }'
done

printf '\004\000\040\002\005\001\104\254' > SOUND.CFG
echo "Seeks in the window (Sound Blaster 16 44.1k), key press to the new picture on screen:"
"$build"/bin/xwatch seeks -- "$build"/bin/demo --start 145 || true
printf '\001\000\040\002\007\001\200\076' > SOUND.CFG

if [ "$full" = "--full" ]; then
  echo "CPU use in a window of 960x720, per scene (the title names it), then the floor:"
  "$build"/bin/xwatch scenes -- "$build"/bin/demo || true
  "$build"/bin/xwatch scenes -- "$build"/bin/window_floor || true
  echo "The same window with --scaling crt (scanlines and an aperture mask):"
  "$build"/bin/xwatch scenes -- "$build"/bin/demo --scaling crt || true
fi
