#!/usr/bin/env bash
# The demo's window under a virtual display: it appears with the first picture, its title
# names the scene and the time, and the host keys do what they say: P pauses, F12 saves a
# screenshot beside the others without touching them, Esc ends the run as closing the window
# does.
set -euo pipefail
source "$SOURCE_DIR/tests/programs/lib/demo_window.sh"
here=$(pwd -P)

"$BIN_DIR"/demo > out.txt 2> err.txt &
demo=$!

window=$(wait_title "demo - 1/6 - 0:[0-9][0-9]")

echo keep > demo-001.png
xdotool key --window "$window" p
wait_title "demo - 1/6 - 0:[0-9][0-9] \\(paused\\)" > /dev/null
xdotool key --window "$window" F12
for _ in $(seq 50); do [ -e demo-002.png ] && break; sleep 0.1; done
[ "$(cat demo-001.png)" = keep ] || { echo "F12 wrote over a file"; exit 1; }
# A PNG of 320 x 200: the width and height stand at bytes 16 to 23.
[ "$(od -An -tx1 -j16 -N8 demo-002.png | tr -d ' \n')" = "00000140000000c8" ] ||
  { echo "screenshot size"; od -An -tx1 -N24 demo-002.png; exit 1; }
grep -qx "demo: screenshot saved as $here/demo-002.png" err.txt || { echo "screenshot line"; cat err.txt; exit 1; }

xdotool key --window "$window" p
wait_title "demo - 1/6 - 0:[0-9][0-9]" > /dev/null
# Only the press: the window is gone before a release could reach it.
xdotool keydown --window "$window" Escape
for _ in $(seq 50); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
set +e
wait "$demo"
status=$?
set -e
demo=""
[ "$status" -eq 0 ] || { echo "Esc: status $status"; cat err.txt; exit 1; }
grep -q "Nuha-Kalle" out.txt || { echo "Esc: no credits"; exit 1; }
echo ok
