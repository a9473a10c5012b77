#!/usr/bin/env bash
# Settings that stay: what options and keys chose (scaling, scale, aspect, full screen) is
# written to the --settings file when the window closes and used by the next run, the command
# line on top; a damaged file is told in one line and the defaults are used.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/demo_window.sh"

geometry() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p'; }

"$BIN_DIR"/demo --settings window.conf --scaling crt --scale 2 --no-aspect > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:0[0-9]")
press_escape "$window" "options kept"
xdotool keyup Escape
[ "$status" -eq 0 ] || fail "options kept: status $status: $(cat err.txt)"
[ "$(cat window.conf)" = "$(printf 'scaling=crt\nscale=2\naspect=no\nfullscreen=no')" ] ||
  fail "options kept: window.conf holds: $(cat window.conf)"

# The next run starts as the first left it; F11 and F9 (crt to sharp) are kept too.
"$BIN_DIR"/demo --settings window.conf > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:0[0-9]")
[ "$(geometry "$window")" = 640x400 ] || fail "settings used: the window is $(geometry "$window")"
xdotool key --window "$window" F11
wait_until 30 eval '[ "$(geometry "$window")" = 1024x768 ]' || fail "F11: $(geometry "$window")"
xdotool key --window "$window" F9
press_escape "$window" "keys kept"
xdotool keyup Escape
[ "$(cat window.conf)" = "$(printf 'scaling=sharp\nscale=2\naspect=no\nfullscreen=yes')" ] ||
  fail "keys kept: window.conf holds: $(cat window.conf)"
! grep -q '^demo:' err.txt || fail "keys kept: said: $(cat err.txt)"

# A damaged file: one line, the defaults (a 960x720 window), and the file written whole again.
printf 'scaling=crt\n\001\002garbage\nscale=99\ncolour=blue\n' > window.conf
"$BIN_DIR"/demo --settings window.conf > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:0[0-9]")
[ "$(geometry "$window")" = 960x720 ] || fail "damaged: the window is $(geometry "$window")"
press_escape "$window" "damaged"
xdotool keyup Escape
[ "$(grep -c '^demo:' err.txt)" -eq 1 ] || fail "damaged: said: $(cat err.txt)"
grep -qx "demo: window.conf: line 2: not key=value (and 2 more bad lines); those are ignored" err.txt ||
  fail "damaged: said: $(cat err.txt)"
[ "$(cat window.conf)" = "$(printf 'scaling=crt\nscale=3\naspect=yes\nfullscreen=no')" ] ||
  fail "damaged: window.conf holds: $(cat window.conf)"
echo ok
