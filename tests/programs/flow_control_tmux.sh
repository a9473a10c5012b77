#!/usr/bin/env bash
# Ctrl+S in a real terminal (tmux) does not stop dsmplay's or setuppi's output: their raw
# modes turn flow control off, so the screen goes on changing, and a stop signal sent then
# ends the program at once with 128 + the signal, where a write blocked on the stopped
# terminal would hold it until Ctrl+Q.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/setuppi.sh" flow-control-test
source "$(dirname "$0")/lib/dsm.sh"
tmux_or_skip
cd "$work"
empty_song long 4 24 > long.tav

# Starts the command in its own session; $pid is the program's once it runs.
start() { # session, program name, command
  T new-session -d -s "$1" -x 100 -y 30 "bash -c '$3; echo \$? > $work/$1.status; sleep 600'"
  local pane
  pane=$(T display -p -t "$1" "#{pane_pid}")
  wait_until 20 eval "pid=\$(pgrep -P $pane -x $2)" || fail "$1: $2 did not start"
  pid=$(pgrep -P "$pane" -x "$2")
}
clock() { screen_of play | grep -Eo '[0-9]+:[0-9]{2}\.[0-9] / ' | head -n 1; }
clock_moved() { [ "$(clock)" != "$1" ]; }

# dsmplay: its status line goes on after Ctrl+S, and TERM ends it.
start play dsmplay "$BIN_DIR/dsmplay --card 0 long.tav"
wait_for play "order 0/4"
T send-keys -t play C-s
at=$(clock)
wait_until 20 clock_moved "$at" || fail "dsmplay: Ctrl+S stopped the terminal's output"
wait_catches "$pid" TERM dsmplay
kill -TERM "$pid"
wait_until 20 test -s play.status || fail "dsmplay: TERM after Ctrl+S did not end it"
[ "$(cat play.status)" = 143 ] || fail "dsmplay: status $(cat play.status), not 143"

# setuppi: the bar moves after Ctrl+S, and TERM backs out of the menus.
start menu setuppi "$SETUPPI"
open_card_menu menu
T send-keys -t menu C-s
moved() { ! cmp -s <(T capture-pane -p -e -t menu) before.txt; }
T capture-pane -p -e -t menu > before.txt
T send-keys -t menu Down
wait_until 20 moved || fail "setuppi: Ctrl+S stopped the terminal's output"
kill -TERM "$pid"
wait_until 20 test -s menu.status || fail "setuppi: TERM after Ctrl+S did not end it"
[ "$(cat menu.status)" = 143 ] || fail "setuppi: status $(cat menu.status), not 143"
# The terminal's output stopped from outside (as Ctrl+S does where flow control is on): a stop
# signal resumes it, so that the program's last writes go through and it ends at once.
output() { # session, TCOOFF or TCOON
  python3 -c 'import os, sys, termios
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
termios.tcflow(fd, getattr(termios, sys.argv[2]))' "$(T display -p -t "$1" "#{pane_tty}")" "$2"
}
exit_steps=('output play2 TCOON 2> /dev/null; output menu2 TCOON 2> /dev/null' "${exit_steps[@]}")
start play2 dsmplay "$BIN_DIR/dsmplay --card 0 long.tav"
wait_for play2 "order 0/4"
wait_catches "$pid" TERM dsmplay
output play2 TCOOFF
kill -TERM "$pid"
wait_until 20 test -s play2.status || fail "dsmplay: TERM with the output stopped did not end it"
[ "$(cat play2.status)" = 143 ] || fail "dsmplay, output stopped: status $(cat play2.status)"

start menu2 setuppi "$SETUPPI"
open_card_menu menu2
output menu2 TCOOFF
kill -TERM "$pid"
wait_until 20 test -s menu2.status || fail "setuppi: TERM with the output stopped did not end it"
[ "$(cat menu2.status)" = 143 ] || fail "setuppi, output stopped: status $(cat menu2.status)"
echo ok
