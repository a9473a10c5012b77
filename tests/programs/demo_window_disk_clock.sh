#!/usr/bin/env bash
# A sound device that keeps its own time: SDL's disk driver writes what it takes to a file,
# and takes a buffer every whole millisecond below the buffer's length (256 frames at
# 44,100 Hz, 5.8 ms, every 5 ms: 16% fast), or every SDL_DISKAUDIODELAY ms. The PC's clock
# follows what the device takes, so the Gravis Ultrasound's frames come as fast as they are
# taken: dsmplay's and the demo window's capture is, after the start's silence, the song as
# `dsmplay --wav` renders it, sample for sample. A Sound Blaster is paced by the device
# itself and stays exact as well.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/demo_window.sh"

song="$DATA_DIR/kiksa.tav"
seconds=3
export SDL_AUDIODRIVER=disk

# The byte offset of the first frame that is not silence (frames of $2 bytes, silence $3).
first_sound() { # file, frame bytes, silence byte (octal)
  local at
  at=$(cmp "$1" <(tr '\000' "\\$3" < /dev/zero) 2> /dev/null | sed -n 's/.* \(byte\|char\) \([0-9]*\),.*/\2/p')
  [ -n "$at" ] || fail "$1 holds nothing but silence"
  echo $(( (at - 1) / $2 * $2 ))
}

# The capture $1 holds, from its first sound on, what $2 (a WAV file) holds from its first.
same_sound() { # capture, reference, frame bytes, silence byte, what
  local a b length
  [ "$(stat -c %s "$1")" -gt 0 ] || fail "$5: nothing captured"
  tail -c +45 "$2" > reference.raw
  a=$(first_sound "$1" "$3" "$4")
  b=$(first_sound reference.raw "$3" "$4")
  # The device's last buffer may end in silence: the run stopped feeding it partway.
  length=$(($(stat -c %s "$1") - a - 256 * $3))
  # At least the run's length less the start's silence (0.2 s), all of it equal.
  [ "$length" -gt $(((seconds * 10 - 2) * $(u32at "$2" 28) / 10)) ] ||
    fail "$5: $length bytes of sound captured, fewer than the run's"
  cmp -n "$length" <(tail -c +$((a + 1)) "$1") <(tail -c +$((b + 1)) reference.raw) ||
    fail "$5: the capture differs from the render (capture from byte $a, render from byte $b)"
}
u32at() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }

# card, frame bytes, silence byte, delay (empty: the driver's own)
for run in "5 4 000 ''" "5 4 000 6" "4 2 200 ''" "1 1 200 5"; do
  eval "set -- $run"
  card=$1 frame=$2 silence=$3 delay=$4
  rate=(--rate 22050) # the Gravis Ultrasound mixes at its own rate and takes no --rate
  [ "$card" != 5 ] || rate=()
  "$BIN_DIR"/dsmplay --card "$card" "${rate[@]}" --seconds $((seconds + 2)) --wav "ref$card.wav" "$song" ||
    fail "dsmplay --wav --card $card"
  rm -f capture.raw
  (
    [ -z "$delay" ] || export SDL_DISKAUDIODELAY=$delay
    SDL_DISKAUDIOFILE=capture.raw "$BIN_DIR"/dsmplay --card "$card" "${rate[@]}" --quiet \
      --seconds "$seconds" "$song" > /dev/null 2> err.txt
  ) || fail "dsmplay --card $card on the disk driver: $(cat err.txt)"
  same_sound capture.raw "ref$card.wav" "$frame" "$silence" "dsmplay --card $card, delay ${delay:-default}"
done

# The demo's window on the Gravis Ultrasound plays the song as dsmplay renders it.
printf '\005\000\040\002\007\001\104\254' > SOUND.CFG
rm -f capture.raw
SDL_DISKAUDIOFILE=capture.raw "$BIN_DIR"/demo --seconds "$seconds" > out.txt 2> err.txt ||
  fail "the demo window on the disk driver: $(cat err.txt)"
same_sound capture.raw ref5.wav 4 000 "the demo window, card 5"
echo ok
