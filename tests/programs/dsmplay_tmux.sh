#!/usr/bin/env bash
# dsmplay as a person uses it in a terminal (a detached tmux session): the status line, pause,
# seeking, the volume, quitting by key and by Ctrl+C, Ctrl+Z and fg, and the terminal given
# back each time.
# The silent card plays in real time, so no sound device is needed.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/dsm.sh"
dsmplay="$BIN_DIR/dsmplay"
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/dsmplay_tmux.sh" dsmplay-test
cd "$work"

# Four positions of one empty pattern at speed 6 and 125 BPM: 7.68 s each, 30.72 s in all.
empty_song long 4 6 > long.tav

# Starts dsmplay in a terminal of the given width, on the silent card with the files given
# (long.tav when none); after it ends the shell prints its status and the terminal's settings.
start() {
  local width=$1
  shift
  local args="${*:-long.tav}"
  # A fresh server each time: one being shut down must not take the new session with it.
  tmux -L "$socket" kill-server > /dev/null 2>&1 || true
  runs=$((runs + 1))
  socket="$tmux_prefix-$$-$runs"
  rm -f pid.txt
  tmux -L "$socket" new-session -d -s play -x "$width" -y 16 \
    "stty -g > before.txt; sh -c 'echo \$\$ > pid.txt; exec $dsmplay --card 0 $args'; s=\$?; stty -g > after.txt; echo \"status \$s\"; sleep 60"
}
restored() {
  await "status $1"
  cmp -s before.txt after.txt || fail "the terminal was not given back: $(cat before.txt) / $(cat after.txt)"
}

start 100
await "order 0/4  pattern 0  row"
await "/ 0:30.7  vol 100%"
keys Right
await "order 1/4"
keys Right
await "order 2/4"
keys Left
await "order 1/4"
keys +
await "vol 110%"
keys - -
await "vol 90%"
keys Space
await "[paused]"
first=$(screen | grep -o '[0-9]:[0-9][0-9]\.[0-9] /' | head -n 1)
sleep 0.6
[ "$(screen | grep -o '[0-9]:[0-9][0-9]\.[0-9] /' | head -n 1)" = "$first" ] || fail "time went on while paused"
keys Space
wait_until 20 eval '! shows "[paused]"' || fail "still paused"
screen | grep -q '\^\[' && fail "keys were echoed"
keys q
restored 0

# Esc quits too; Ctrl+C ends with 130; the terminal is given back either way.
start 100
await "order 0/4"
keys Escape
restored 0
start 100
await "order 0/4"
keys C-c
restored 130
start 100
await "order 0/4"
wait_catches "$(cat pid.txt)" TERM "dsmplay in the terminal"
kill -TERM "$(cat pid.txt)"
restored 143

# Ctrl+Z gives the terminal back to the shell; after fg the status line and the keys come back
# (q quits at once, without Enter). The same when a shell stands between (sh -c, a script):
# that shell stops first and takes the terminal from dsmplay's job before dsmplay has given
# it back, and fg must not leave dsmplay stopped.
tmux -L "$socket" kill-server > /dev/null 2>&1 || true
runs=$((runs + 1))
socket="$tmux_prefix-$$-$runs"
tmux -L "$socket" new-session -d -s play -x 100 -y 8 "env PS1='$ ' bash --norc --noprofile -i"
keys "stty -g > before.txt" Enter
printf '#!/bin/sh\n%s --card 0 long.tav\n' "$dsmplay" > wrapper.sh
chmod +x wrapper.sh
for how in direct "sh -c" script; do
  case $how in
    direct) run="$dsmplay --card 0 long.tav" ;;
    "sh -c") run="sh -c '$dsmplay --card 0 long.tav'" ;;
    script) run="./wrapper.sh" ;;
  esac
  rm -f stopped.txt
  keys clear Enter
  keys "$run" Enter
  await "order 0/4"
  keys C-z
  await "Stopped"
  keys "stty -g > stopped.txt" Enter
  wait_until 20 test -s stopped.txt || fail "$how: the shell did not come back after Ctrl+Z"
  cmp -s before.txt stopped.txt ||
    fail "$how: Ctrl+Z did not give the terminal back: $(cat before.txt) / $(cat stopped.txt)"
  keys clear Enter
  keys fg Enter
  await "/ 0:30.7"
  keys q
  # The shell's job has ended when the shell in the pane has no child left.
  wait_until 20 eval '! pgrep -P "$(tmux -L "$socket" display -p -t play "#{pane_pid}")" > /dev/null' ||
    fail "$how: q after fg did not end dsmplay"
  keys 'echo "status $?"' Enter
  await "status 0"
done

# A narrow terminal: the status line is cut to fit, never wrapped.
start 40
await "/ 0:30.7"
[ "$(screen | grep -c '/ 0:30.7')" = 1 ] || fail "status line on more than one row"
screen | awk 'length > 39 { exit 1 }' || fail "status line wider than the terminal"
keys q
restored 0
# The header as each song starts, the help key, and seeking by seconds (rows of 0.12 s).
empty_song pair 2 6 > two.tav
start 100 long.tav two.tav
await 'long.tav (1/2): "long", 1 channel, 0:30.7'
await "silent device; h or ? lists the keys"
keys h
await "q or Esc quit"
# Paused at the start, so that each seek lands where it is counted from, however long the
# machine takes between the keys (playing, order 1 runs out 13 s in and Up from there skips
# order 2).
keys Space Down
await "0:00.0 / 0:30.7  vol 100%  [paused]"
keys Up
await "order 1/4"
screen | grep -Eq "  0:(09|1[0-2])\.[0-9] / 0:30.7" || fail "Up did not go on by 10 s"
keys Up
await "order 2/4"
keys Down
await "order 1/4"
keys Down Down
await "order 0/4"
keys Space
wait_until 20 eval '! shows "[paused]"' || fail "still paused after the seeks"
# Next and previous file; p on the first file plays it again; n on the last ends the list.
keys n
await 'two.tav (2/2): "pair", 1 channel, 0:15.3'
await "two.tav  order 0/2"
keys p
await "long.tav  order 0/4"
[ "$(screen | grep -c '^long.tav (1/2)')" = 2 ] || fail "p did not go back to the first file"
keys p
starts_shown() { [ "$(screen | grep -c '^long.tav (1/2)')" = "$1" ]; }
wait_until 20 starts_shown 3 || fail "p on the first file did not play it again"
keys n
await "two.tav  order 0/2"
keys n
restored 0

# A card that plays: the header names the rate and format it opened with (SDL's dummy device).
export SDL_AUDIODRIVER=dummy
start 100 --card 1 --rate 8000 --seconds 5 long.tav
await 'long.tav (1/1): "long", 1 channel, 0:30.7, playing 0:05.0'
await "Sound Blaster at 8000 Hz, 8-bit mono; h or ? lists the keys"
keys q
restored 0

# A module from standard input: the keys come from the controlling terminal.
start 100 "- < long.tav"
await 'standard input (1/1): "long"'
keys Right
await "order 1/4"
keys Space
await "[paused]"
keys q
restored 0

# The same in the background of an interactive shell: the terminal is left alone, instead of
# the job being stopped for taking it.
tmux -L "$socket" kill-server > /dev/null 2>&1 || true
socket="dsmplay-test-$$-bg"
tmux -L "$socket" new-session -d -s play -x 100 -y 12 \
  "bash --norc -ic '$dsmplay --card 0 --seconds 1 - < long.tav 2> /dev/null & wait \$!; echo \"bg status \$?\"'; sleep 60"
await "bg status 0"

# A wrong command line: one line, pointing to the help.
start 100 --bogus long.tav
restored 2
[ "$(screen | grep -c .)" = 2 ] && screen | grep -qx "dsmplay: unknown option --bogus; try dsmplay --help" ||
  fail "a wrong command line"
echo "dsmplay tmux: ok"
