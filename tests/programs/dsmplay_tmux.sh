#!/usr/bin/env bash
# dsmplay as a person uses it in a terminal (a detached tmux session): the status line, pause,
# seeking, the volume, quitting by key and by Ctrl+C, Ctrl+Z and fg, and the terminal given
# back each time.
# The silent card plays in real time, so no sound device is needed.
set -euo pipefail
dsmplay="${BIN_DIR:?BIN_DIR is not set}/dsmplay"
export LC_ALL=C.UTF-8
work=$(mktemp -d)
runs=0
socket="dsmplay-test-$$-0"
cleanup() {
    tmux -L "$socket" kill-server > /dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$SOURCE_DIR/tests/programs/lib/dsm.sh"
cd "$work"

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen:" >&2
    screen >&2 || true
    exit 1
}

# Four positions of one empty pattern at speed 6 and 125 BPM: 7.68 s each, 30.72 s in all.
empty_song long 4 6 > long.tav

screen() { tmux -L "$socket" capture-pane -p -t play; }
keys() { tmux -L "$socket" send-keys -t play "$@"; }
# Waits up to 5 s for the screen to show the text.
await() {
    for _ in $(seq 50); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed \"$1\""
}
# Starts dsmplay in a terminal of the given width; after it ends the shell prints its status
# and the terminal's settings.
start() {
    # A fresh server each time: one being shut down must not take the new session with it.
    tmux -L "$socket" kill-server > /dev/null 2>&1 || true
    runs=$((runs + 1))
    socket="dsmplay-test-$$-$runs"
    rm -f pid.txt
    tmux -L "$socket" new-session -d -s play -x "$1" -y 8 \
        "stty -g > before.txt; sh -c 'echo \$\$ > pid.txt; exec $dsmplay --card 0 long.tav'; s=\$?; stty -g > after.txt; echo \"status \$s\"; sleep 60"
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
sleep 0.3
screen | grep -qF "[paused]" && fail "still paused"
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
kill -TERM "$(cat pid.txt)"
restored 143

# Ctrl+Z gives the terminal back to the shell; after fg the status line and the keys come back
# (q quits at once, without Enter).
tmux -L "$socket" kill-server > /dev/null 2>&1 || true
runs=$((runs + 1))
socket="dsmplay-test-$$-$runs"
tmux -L "$socket" new-session -d -s play -x 100 -y 8 "env PS1='$ ' bash --norc --noprofile -i"
keys "stty -g > before.txt" Enter
keys "$dsmplay --card 0 long.tav" Enter
await "order 0/4"
keys C-z
await "Stopped"
keys "stty -g > stopped.txt" Enter
for _ in $(seq 50); do [ -s stopped.txt ] && break; sleep 0.1; done
cmp -s before.txt stopped.txt || fail "Ctrl+Z did not give the terminal back: $(cat before.txt) / $(cat stopped.txt)"
keys clear Enter
keys fg Enter
await "/ 0:30.7"
keys q
sleep 0.5
keys 'echo "status $?"' Enter
await "status 0"

# A narrow terminal: the status line is cut to fit, never wrapped.
start 40
await "/ 0:30.7"
[ "$(screen | grep -c '0:30.7')" = 1 ] || fail "status line on more than one row"
screen | awk 'length > 39 { exit 1 }' || fail "status line wider than the terminal"
keys q
restored 0
echo "dsmplay tmux: ok"
