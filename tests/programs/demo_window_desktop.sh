#!/usr/bin/env bash
# The demo's window on a 1920x1080 display, without a window manager and with one (openbox):
# full screen covers the display either way and F11 gives the old size back; --scale 16 opens
# the largest window that fits, saying so.
source "$(dirname "$0")/lib/common.sh" || exit 1
screen=1920x1080x24
source "$(dirname "$0")/lib/demo_window.sh"

# The window's size, WIDTHxHEIGHT.
size_of() {
  xdotool getwindowgeometry --shell "$1" 2> /dev/null |
    awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w "x" h}'
}
sized() { [ "$(size_of "$1")" = "$2" ]; }
# Waits up to 30 s until the window is $2 (WIDTHxHEIGHT); fails with what it is.
wait_size() { # window, size, what
  wait_until 30 sized "$1" "$2" && return 0
  running "$demo" || fail "$3: the demo has ended; its standard error: $(cat err.txt)"
  fail "$3: the window is $(size_of "$1"), not $2"
}

# Ends the run with SIGTERM (a key sent to a window that a manager has not focused may not
# reach it) and checks that it ended as an interrupted run does.
finish() {
  kill -TERM "$demo"
  wait_ended "$demo" 30 "$1"
  [ "$status" -eq 143 ] || fail "$1: status $status: $(cat err.txt)"
}

for wm in none openbox; do
  if [ "$wm" = openbox ]; then
    openbox >/dev/null 2>&1 &
    wait_until 30 eval 'xdotool get_num_desktops > /dev/null 2>&1' || fail "openbox did not start"
  fi

  "$BIN_DIR"/demo --fullscreen > out.txt 2> err.txt &
  demo=$!
  window=$(wait_title "demo - 1/6 - [0-9]:[0-9][0-9]")
  wait_size "$window" 1920x1080 "$wm: --fullscreen"
  xdotool key --window "$window" F11
  wait_size "$window" 960x720 "$wm: F11 out of full screen"
  xdotool key --window "$window" F11
  wait_size "$window" 1920x1080 "$wm: F11 into full screen again"
  finish "$wm: full screen"

  "$BIN_DIR"/demo --scale 16 > out.txt 2> err.txt &
  demo=$!
  window=$(wait_title "demo - 1/6 - [0-9]:[0-9][0-9]")
  # 4 x 320 by 4 x 240 is the largest that fits 1080 rows (less a panel's, if any).
  wait_size "$window" 1280x960 "$wm: --scale 16"
  grep -q "^demo: a window at scale 16 does not fit the desktop's .*; it opens at scale 4$" err.txt ||
    fail "$wm: --scale 16: no line saying so: $(cat err.txt)"
  finish "$wm: --scale 16"
done
echo ok
