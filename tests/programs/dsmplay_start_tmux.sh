#!/usr/bin/env bash
# dsmplay in a real terminal (tmux): play begins at --start and --start-order; a burst of held
# keys moves a step for each key; --out tells on a terminal what it wrote; at 40 columns the
# header and the keys wrap at words; Ctrl+Z leaves the pattern view for the shell and fg
# brings it back.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/dsm.sh"
dsmplay="$BIN_DIR/dsmplay"
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/dsmplay_tmux.sh" dsmplay-start
cd "$work"

# Eight positions of one empty pattern at speed 6 and 125 BPM: 7.68 s each.
empty_song long 8 6 > long.tav

start() { # width, command
  local width=$1
  shift
  tmux -L "$socket" kill-server > /dev/null 2>&1 || true
  runs=$((runs + 1))
  socket="$tmux_prefix-$$-$runs"
  tmux -L "$socket" new-session -d -s play -x "$width" -y 16 "$*; echo \"status \$?\"; sleep 60"
}

# --start 20 begins at the row playing at 20 s (19.92 s, in order 2); --start-order=5 at
# order 5, 38.4 s in.
start 100 "$dsmplay" --card 0 --start 20 long.tav
await "order 2/8  pattern 0  row"
screen | grep -Eq "  0:(19\.9|2[0-9]\.[0-9]) / 1:01.4" || fail "--start 20 did not begin at 20 s"
keys q
await "status 0"
start 100 "$dsmplay" --card 0 --start-order=5 long.tav
await "order 5/8"
screen | grep -Eq "  0:(3[89]|4[0-9])\.[0-9] / 1:01.4" || fail "--start-order 5 did not begin at 38.4 s"
# Keys held down come as a burst: each one moves a step.
keys Space Left Left Left Right
await "order 3/8"
keys q
await "status 0"

# --out on a terminal says what it wrote, as --render does.
start 100 "$dsmplay" --seconds 1 --out song.flac long.tav
await "status 0"
shows "dsmplay: long.tav: wrote song.flac" || fail "--out did not say what it wrote"
start 100 "$dsmplay" --quiet --seconds 1 --out song.flac long.tav
await "status 0"
shows "wrote" && fail "--out --quiet said what it wrote"

# At 40 columns the header and the keys wrap at words: no line is wider than the terminal, and
# the lines put together again are the whole text.
start 40 "$dsmplay" --card 0 long.tav
await "h or ? lists the keys"
keys h
await "Esc quit"
screen | awk 'length > 39 { exit 1 }' || fail "a line wider than the terminal"
joined=$(screen | sed -n '/^long.tav/,/lists the keys$/p' | tr '\n' ' ' | sed 's/  */ /g; s/ $//')
[ "$joined" = 'long.tav (1/1): "long", 1 channel, 1:01.4 silent device; h or ? lists the keys' ] ||
  fail "the header is not the whole text wrapped at words: $joined"
keyslines=$(screen | sed -n '/^keys:/,/Esc quit$/p' | sed 's/^ *//' | tr '\n' ' ')
for word in "Left/Right" "next/previous" "PgUp/PgDn" "Esc"; do
  [[ " $keyslines" == *" $word "* ]] || fail "the keys are cut inside \"$word\": $keyslines"
done
keys q
await "status 0"

# Ctrl+Z with the pattern view up: the shell gets its own screen and terminal back, and fg
# brings the view back whole.
tmux -L "$socket" kill-server > /dev/null 2>&1 || true
runs=$((runs + 1))
socket="$tmux_prefix-$$-$runs"
tmux -L "$socket" new-session -d -s play -x 100 -y 16 "env PS1='$ ' bash --norc --noprofile -i"
keys "echo before the player" Enter
keys "$dsmplay --card 0 --pattern long.tav" Enter
await "pattern 0, channels 1-1"
keys C-z
await "Stopped"
shows "before the player" || fail "the shell's screen did not come back after Ctrl+Z"
shows "pattern 0, channels" && fail "the view stayed on the shell's screen"
keys fg Enter
await "pattern 0, channels 1-1"
wait_until 20 eval 'screen | grep -q "^>[0-9][0-9]|"' || fail "the rows did not come back after fg"
keys q
await "$ "
exit 0
