#!/usr/bin/env bash
# dsmplay's command line as other players have it (--version, --opt=value, --), a --rate that
# a card cannot take, and where a render begins and which channels it hears: a render from a
# start is that span of the whole render, and a channel alone is the song written with only
# that channel's events.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/dsm.sh"
dsmplay="$BIN_DIR/dsmplay"
cd "$work"
song="$DATA_DIR/kiksa.tav"

# --version: one line, status 0.
out=$("$dsmplay" --version) || fail "--version exited $?"
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] && [[ "$out" =~ ^dsmplay\ [0-9]+\.[0-9]+ ]] ||
  fail "--version said: $out"

# --opt=value is --opt value; -- ends the options, so a file may begin with a dash.
empty_song tiny 1 1 > ./-tiny.tav
"$dsmplay" --card 1 --rate 8000 --wav spaced.wav -- -tiny.tav
"$dsmplay" --card=1 --rate=8000 --wav=joined.wav -- -tiny.tav
cmp -s spaced.wav joined.wav || fail "--opt=value rendered another sound than --opt value"
refused() { # status, text, options...
  local status=$1 text=$2
  shift 2
  set +e
  "$dsmplay" "$@" > out.txt 2> err.txt
  local got=$?
  set -e
  [ "$got" = "$status" ] && grep -qF -- "$text" err.txt ||
    fail "dsmplay $*: exited $got with: $(cat err.txt)"
}
refused 1 "cannot open the file" --wav x.wav -- --card=1
refused 2 "--loop takes no value" --loop=yes -- -tiny.tav
# A card whose rate is its own refuses --rate, saying the rate.
refused 2 "the Gravis Ultrasound always mixes at 44100 Hz" --rate 22050 --wav x.wav -- -tiny.tav
refused 2 "the Gravis Ultrasound always mixes at 44100 Hz" --card 5 --rate=8000 -- -tiny.tav
refused 2 "the silent device mixes nothing" --card 0 --rate 8000 -- -tiny.tav
refused 2 '--start takes a number of seconds from 0, not "-1"' --start -1 --wav x.wav -- -tiny.tav
refused 2 "--start and --start-order cannot be used together" --start 1 --start-order 1 \
  --wav x.wav -- -tiny.tav
refused 1 "the song never plays order position 99" --start-order 99 --wav x.wav "$song"
refused 2 '--mute takes channels from 1 to 16 such as 2,5-8, not "0"' --mute 0 --wav x.wav "$song"
[ ! -e x.wav ] || fail "a refused command line wrote x.wav"

# A render from 60 s is the whole render's frames from 60 s, on both kinds of card; from an
# order position, from the time the song first enters it (the timeline's first row there).
frames_from() { # whole.wav, frame, bytes a frame: the data from that frame on
  tail -c +$((44 + $2 * $3 + 1)) "$1"
}
for card in "5 44100 4" "4 22050 2"; do
  set -- $card
  options=(--card "$1")
  [ "$1" = 5 ] || options+=(--rate "$2")
  "$dsmplay" "${options[@]}" --seconds 70 --wav whole.wav "$song"
  "$dsmplay" "${options[@]}" --start 60 --seconds 10 --wav part.wav "$song"
  [ "$(stat -c %s part.wav)" = $((44 + 10 * $2 * $3)) ] || fail "--start 60 --seconds 10: size"
  cmp -s <(frames_from whole.wav $((60 * $2)) "$3") <(tail -c +45 part.wav) ||
    fail "card $1: the render from 60 s is not the whole render's from 60 s"
  ms=$("$dsmplay" --timeline "$song" | awk '$2 == 5 && !seen { print $1; seen = 1 }')
  frame=$(awk -v ms="$ms" -v rate="$2" 'BEGIN { printf "%.0f", ms * rate / 1000 }')
  "$dsmplay" "${options[@]}" --start-order=5 --seconds 20 --wav order.wav "$song"
  cmp -s -n $((20 * $2 * $3)) <(frames_from whole.wav "$frame" "$3") <(tail -c +45 order.wav) ||
    fail "card $1: the render from order 5 is not the whole render's from $ms ms"
done

# With --loop, --seconds counts from the start, on through the song's starting over (3:50.4).
"$dsmplay" --card 1 --rate 8000 --loop --seconds 240 --wav whole.wav "$song"
"$dsmplay" --card 1 --rate 8000 --loop --start 225 --seconds 15 --wav part.wav "$song"
cmp -s <(frames_from whole.wav $((225 * 8000)) 1) <(tail -c +45 part.wav) ||
  fail "the looped render from 225 s is not the whole looped render's from 225 s"

# --solo 1 is the song written with only channel 1's events (this song's other channels
# change neither speed nor order); --mute of all the others is the same.
awk -F'|' -v OFS='|' '/^[0-9][0-9] \|/ { for (i = 3; i <= 9; i++) $i = " --- .. .. 000 " } 1' \
  "$SOURCE_DIR/tools/mkassets/kiksa.txt" > alone.txt
mkdir alone
"$BIN_DIR/mkassets" alone.txt alone > /dev/null
for card in "--card 5" "--card 4 --rate 22050"; do
  "$dsmplay" $card --seconds 40 --wav written.wav alone/kiksa.tav
  "$dsmplay" $card --seconds 40 --solo 1 --wav solo.wav "$song"
  "$dsmplay" $card --seconds 40 --mute=2-8 --wav muted.wav "$song"
  cmp -s written.wav solo.wav || fail "$card: --solo 1 is not the song of channel 1 alone"
  cmp -s written.wav muted.wav || fail "$card: --mute 2-8 is not the song of channel 1 alone"
done
"$dsmplay" --card 5 --seconds 40 --wav all.wav "$song"
cmp -s all.wav solo.wav && fail "--solo 1 left the other channels in"
exit 0
