#!/usr/bin/env bash
# dsmplay's views in a real terminal (tmux) at 40, 80 and 200 columns: the pattern view's rows
# are, row for row, those that --info --patterns lists for the pattern playing, also after a
# pattern break and a position jump; the channels that do not fit are said and < > shift them;
# mute keys show on the status line; the meters move; the song's info marks the order playing.
# The Gravis Ultrasound plays to SDL's disk driver, which takes the sound in real time.
source "$(dirname "$0")/lib/common.sh" || exit 1
dsmplay="$BIN_DIR/dsmplay"
export LC_ALL=C.UTF-8 SDL_AUDIODRIVER=disk
source "$(dirname "$0")/lib/dsmplay_tmux.sh" dsmplay-view
cd "$work"
export SDL_DISKAUDIOFILE="$work/sound.raw"

# Six channels, 120 ms rows. Every cell differs from its neighbours; pattern 0 breaks at row 8
# to row 12 of order 1, whose pattern jumps at row 20 to order 3, past order 2.
notes=(C-4 D-4 E-4 F-4 G-4 A-4 B-4 C-5)
{
  echo "title jumps"
  echo "channels 6"
  echo "speed 6"
  echo "bpm 125"
  echo 'instrument 1 "Saw" tone shape=saw cycle=32 cycles=64 loop=16'
  echo 'instrument 2 "Square" tone shape=square cycle=32 cycles=64 loop=16'
  for p in 0 1 2 3; do
    echo "pattern $p"
    for r in $(seq 0 63); do
      line=$(printf '%02d' "$r")
      for c in 0 1 2 3 4 5; do
        effect=000
        [ $(((r + c) % 3)) = 0 ] && effect=$(printf 'A%X0' $(((r + p) % 15 + 1)))
        [ "$c" = 5 ] && [ "$p" = 0 ] && [ "$r" = 8 ] && effect=D12
        [ "$c" = 5 ] && [ "$p" = 1 ] && [ "$r" = 20 ] && effect=B03
        if [ $(((r + c + p) % 4)) = 0 ]; then
          line+=$(printf ' | %s %02d %02d %s' "${notes[$(((r + c) % 8))]}" $((c % 2 + 1)) $(((r * 3 + c) % 65)) "$effect")
        else
          line+=" | --- .. .. $effect"
        fi
      done
      echo "$line"
    done
  done
  echo "order 0 1 2 3"
} > jumps.txt
mkdir song
"$BIN_DIR/mkassets" jumps.txt song > /dev/null
cp song/kiksa.tav jumps.tav
"$dsmplay" --info --patterns jumps.tav > listing.txt

start() { # width, options...
  local width=$1
  shift
  # A fresh server each time: one being shut down must not take the new session with it.
  tmux -L "$socket" kill-server > /dev/null 2>&1 || true
  runs=$((runs + 1))
  socket="$tmux_prefix-$$-$runs"
  tmux -L "$socket" new-session -d -s play -x "$width" -y 24 \
    "$dsmplay $* jumps.tav; echo \"status \$?\"; sleep 60"
}

# The pattern a capture shows, as the listing has it: "RR|cell|..." with every channel.
listed() { # pattern
  awk -v title="Pattern $1:" '$0 == title { on = 1; next } /^Pattern/ { on = 0 } on { print substr($0, 3) }' listing.txt
}
# Checks one capture: every row line of the view is the listing's row cut to the channels
# shown from the first one (counted from 0), the current row is the status line's (when it
# has room for it), and it prints the pattern and row playing.
check_rows() { # first channel, capture file
  local first=$1 capture=$2 pattern row
  pattern=$(grep -o '^pattern [0-9]*' "$capture" | head -n 1 | cut -d' ' -f2)
  [ -n "$pattern" ] || fail "no pattern title in: $(cat "$capture")"
  listed "$pattern" > rows.txt
  [ "$(wc -l < rows.txt)" = 64 ] || fail "the listing has no 64 rows for pattern $pattern"
  local shown=0 line number want marked=""
  while IFS= read -r line; do
    number=${line:1:2}
    want=$(sed -n "$((10#$number + 1))p" rows.txt)
    # The listing's row from the first channel on: the row number, then cells of 14 columns.
    want="${want:0:2}${want:$((2 + first * 14))}"
    want=${want:0:$((${#line} - 1))}
    [ "${line:1}" = "$want" ] || fail "pattern $pattern row $number shows \"${line:1}\", not \"$want\""
    [ "${line:0:1}" = ">" ] && marked=$((10#$number))
    shown=$((shown + 1))
  done < <(grep -E '^[ >][0-9]{2}\|' "$capture")
  [ "$shown" -ge 10 ] || fail "only $shown rows shown"
  [ -n "$marked" ] || fail "no row marked as playing"
  # A narrow status line has no room for the row.
  ! grep -q "  row " "$capture" || grep -q "pattern $pattern  row *$marked " "$capture" ||
    fail "the marked row $marked is not the status line's: $(tail -n 1 "$capture")"
  echo "$pattern $marked"
}
# Captures until the view shows the pattern, checking every capture; fails after 20 s.
follow_to() { # first channel, pattern
  local deadline=$((SECONDS + 20)) at
  while [ "$SECONDS" -lt "$deadline" ]; do
    screen > capture.txt
    if grep -qE '^[ >][0-9]{2}\|' capture.txt && grep -q '^pattern ' capture.txt; then
      at=$(check_rows "$1" capture.txt)
      set -- "$1" "$2" "$at"
      if [ "${3%% *}" = "$2" ]; then
        echo "${3#* }"
        return 0
      fi
    fi
    sleep 0.1
  done
  fail "the view never showed pattern $2"
}

for width in 40 80 200; do
  case $width in
    40) channels="1-2 (+4 channels)" ;;
    80) channels="1-5 (+1 channel)" ;;
    200) channels="1-6" ;;
  esac
  start "$width" --pattern
  await "pattern 0, ch"
  shows "$channels" || grep -q "pattern 0, channels $channels" <(screen) ||
    fail "at $width columns the view does not say channels $channels"
  screen | awk -v w="$width" 'length > w - 1 { exit 1 }' || fail "a line wider than $width columns"
  follow_to 0 0 > /dev/null
  # After the break at row 8 the view takes up pattern 1 at row 12, never before.
  row=$(follow_to 0 1)
  [ "$row" -ge 12 ] && [ "$row" -le 20 ] || fail "after the break the view stands at row $row"
  # After the jump at row 20, order 3 and its pattern: order 2 is passed over.
  follow_to 0 3 > /dev/null
  screen | tail -n 1 | grep -qE " (order )?3/4( |$)" || fail "the jump did not go on at order 3"
  keys q
  await "status 0"
done

# < > shift the channels: from the second, the listing's cells from channel 2 on.
start 40 --pattern --loop
await "pattern 0, ch"
keys '>'
await "2-3 (+4 channels)"
screen > capture.txt
check_rows 1 capture.txt > /dev/null
keys '>' '>' '>' '>' '>'
await "5-6 (+4 channels)"
keys '<'
await "4-5 (+4 channels)"

# Mute keys: 2 mutes channel 2, s 1 plays channel 1 alone, ! unmutes; the meters show it.
keys m
await "out L"
keys '<' '<' '<' 2
await "mute 2"
screen | grep -qE "^   \|[# ]{13}\|    muted" || fail "the meters do not show channel 2 muted"
keys s 1
await "solo 1"
keys '!'
wait_until 20 eval '! shows "solo 1"' || fail "! did not unmute"
# The meters move: channel 1's bar changes between captures.
bars() { screen | grep -E '^   \|' | head -n 1; }
first=$(bars)
moved() { [ "$(bars)" != "$first" ] && bars | grep -q '#'; }
wait_until 20 moved || fail "the meters did not move: $first"
# The song's info: name, channels, the order playing in brackets, the instruments.
keys i
await '"jumps", 6 channels, 4 orders'
await "Square"
screen | grep -qE '^orders:.*\[0[0-3]\]' || fail "no order marked as playing"
keys i v m
await "h or ? lists the keys"
keys q
await "status 0"
exit 0
