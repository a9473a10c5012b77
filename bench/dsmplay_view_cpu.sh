#!/usr/bin/env bash
# bench/dsmplay_view_cpu.sh [BUILD_DIR] [SECONDS]: what dsmplay's pattern view and meters cost.
# A busy 16-channel song (a note on every channel of every row, 60 ms rows) plays for SECONDS
# (default 30) on the Gravis Ultrasound to SDL's disk driver, which takes the sound in real
# time, in a tmux terminal of 200 columns: once with the status line only, once with the
# pattern view and the meters up. Prints the CPU time of the whole process for each (user +
# system) and the sound written; aim: the views cost at most 20% more CPU, and the sound
# written covers all the time played (a frame skipped because the program fell behind would
# be missing).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-30}
work=$(mktemp -d)
socket="dsmplay-bench-$$"
trap 'tmux -L "$socket" kill-server > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
cd "$work"

notes=(C-3 D-3 E-3 G-3 A-3 C-4 D-4 E-4 G-4 A-4 C-5 D-5)
{
  echo "title busy"
  echo "channels 16"
  echo "speed 3"
  echo "bpm 125"
  echo 'instrument 1 "Saw" tone shape=saw cycle=64 cycles=96 loop=32'
  echo 'instrument 2 "Square" tone shape=square cycle=32 cycles=128 loop=64'
  echo "pattern 0"
  for r in $(seq 0 63); do
    line=$(printf '%02d' "$r")
    for c in $(seq 0 15); do
      line+=$(printf ' | %s %02d %02d 4%X4' "${notes[$(((r * 5 + c * 7) % 12))]}" $((c % 2 + 1)) $((20 + (r + c) % 40)) $((r % 15 + 1)))
    done
    echo "$line"
  done
  echo "order 0"
} > busy.txt
mkdir song
"$build/bin/mkassets" busy.txt song > /dev/null
mv song/kiksa.tav busy.tav

run() { # name, keys after the start, dsmplay options...
  local name=$1 keys=$2
  shift 2
  rm -f cpu.txt sound.raw
  tmux -L "$socket" kill-server > /dev/null 2>&1 || true
  socket="dsmplay-bench-$$-$name" # a fresh server: one shutting down takes no new session
  tmux -L "$socket" new-session -d -s play -x 200 -y 50 \
    "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/sound.raw /usr/bin/time -f '%U %S' -o cpu.txt $build/bin/dsmplay --loop --seconds $seconds $* busy.tav; sleep 60"
  local deadline=$((SECONDS + 10))
  until [ -s sound.raw ] && { [ -z "$keys" ] || tmux -L "$socket" capture-pane -p -t play | grep -q order; }; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "$name: dsmplay did not start" >&2; exit 1; }
    sleep 0.1
  done
  [ -z "$keys" ] || tmux -L "$socket" send-keys -t play "$keys"
  deadline=$((SECONDS + seconds + 30))
  until [ -s cpu.txt ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "$name: dsmplay did not end" >&2; exit 1; }
    sleep 0.2
  done
  read -r user system < cpu.txt
  bytes=$(stat -c %s sound.raw)
  awk -v n="$name" -v u="$user" -v s="$system" -v b="$bytes" -v t="$seconds" \
    'BEGIN { printf "%-26s CPU %5.2f s (%4.1f%% of one core), sound %d bytes (%.2f s)\n", n, u + s, 100 * (u + s) / t, b, b / 176400 }'
  echo "$user $system $bytes" > "$name.txt"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
run plain "" --quiet
run status ""
run views m --pattern
awk -v t="$seconds" '{ cpu[FILENAME] = $1 + $2; bytes[FILENAME] = $3 }
     END {
       ratio = cpu["views.txt"] / cpu["status.txt"]
       printf "views against the status line alone: %.2fx the CPU (aim: at most 1.20x)\n", ratio
       printf "sound written with the views: %s\n", (bytes["views.txt"] >= t * 176400 ? "all of it" : "frames missing")
     }' status.txt views.txt
