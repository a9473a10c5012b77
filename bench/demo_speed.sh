#!/usr/bin/env bash
# bench/demo_speed.sh [BUILD_DIR]: how fast the demo runs and what it costs.
#  1. the whole demo --headless with the silent device and with a Sound Blaster 16 at
#     44,100 Hz: song time over wall time (target: at least 200 times real time);
#  2. the time from start to the first frame shown in a window (target: within 100 ms);
#  3. with --full, a whole real-time run in a window under a virtual display (Xvfb), sound to
#     SDL's dummy device: its average CPU use (target: under 5% of one core).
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

display=:$((RANDOM % 400 + 100))
Xvfb "$display" -screen 0 1280x1024x24 > /dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy
printf '\001\000\040\002\007\001\200\076' > SOUND.CFG

start=$(date +%s%N)
"$build"/bin/demo --screenshot 0:first.png > /dev/null 2>&1 &
demo=$!
while [ ! -s first.png ]; do sleep 0.001; done
shown=$(date +%s%N)
kill -INT "$demo"; wait "$demo" || true
echo "first frame shown $(( (shown - start) / 1000000 )) ms after start"

if [ "$full" = "--full" ]; then
  /usr/bin/time -f "%U %S %e" -o time.txt "$build"/bin/demo > /dev/null 2>&1
  awk '{ printf "real-time run in a window: %.1f s, CPU %.2f s: %.1f%% of one core\n", $3, $1 + $2, 100 * ($1 + $2) / $3 }' time.txt
fi
