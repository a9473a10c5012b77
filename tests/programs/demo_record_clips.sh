#!/usr/bin/env bash
# Clips are exact at any start, on every card: a --start S --seconds D recording's sound
# (FLAC) is, sample for sample, what the whole recording holds over the same stretch, and
# exactly as long as its pictures. 30 start points a card, from a fixed seed: 24 anywhere in
# the song, 6 after 212 s, where the timer's 70.0024 Hz has drifted furthest from the
# display's 70 Hz; almost every one falls inside a tick of the song.
#
# A whole recording's sound is the card's output from power-on, which dsmplay --config renders
# from the same SOUND.CFG in a fraction of the time: that is checked against whole recordings
# on the Gravis Ultrasound and the Sound Blaster at 16 kHz (16-bit stereo and 8-bit mono), and
# every card's clips are held against its render. The cards run side by side.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder

clip_seconds=0.3
raw() { ffmpeg -v error -y -i "$1" -map 0:a -f "$2" -c:a "pcm_$2" "$3"; }
pictures() { ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }

check_card() { # name, CardID (octal), MixRate (octal bytes, high then low), rate, bytes a frame, format, whole
  local name=$1 rate=$4 frame=$5 format=$6 whole=$7
  mkdir "$name" && cp ./*.tav "$name/" && cd "$name" || exit 1
  printf "\\$2\\000\\040\\002\\007\\001\\${3:3:3}\\${3:0:3}" > SOUND.CFG
  "$BIN_DIR"/dsmplay --config SOUND.CFG --wav render.wav kiksa.tav 2> /dev/null || fail "$name: dsmplay"
  ffmpeg -v error -y -i render.wav -f "$format" -c:a "pcm_$format" render.raw
  if [ "$whole" = whole ]; then
    "$BIN_DIR"/demo --headless --record whole.mkv > /dev/null || fail "$name: the whole recording"
    raw whole.mkv "$format" whole.raw
    cmp -s -n "$(stat -c %s render.raw)" whole.raw render.raw ||
      fail "$name: the whole recording's sound is not the card's output as dsmplay renders it"
  fi
  local starts start what first from to bytes
  starts=$(awk -v seed="$2" 'BEGIN {
    srand(seed)
    for (i = 0; i < 24; i++) printf "%.3f\n", rand() * 212
    for (i = 0; i < 6; i++) printf "%.3f\n", 212 + rand() * 17.5 }')
  for start in $starts; do
    what="$name --start $start"
    "$BIN_DIR"/demo --headless --record clip.mkv --start "$start" --seconds "$clip_seconds" > /dev/null ||
      fail "$what: status $?"
    raw clip.mkv "$format" clip.raw
    # The clip's first picture is the whole recording's first at or after the start; its
    # sound runs from that picture's first sample to the last one's end.
    read -r first from to <<< "$(awk -v s="$start" -v n="$(pictures clip.mkv)" -v rate="$rate" 'BEGIN {
      pit = 1193182; ticks = int(s * pit + 0.5); f = int((ticks * 70 + pit - 1) / pit)
      printf "%d %d %d\n", f, int(f * rate / 70), int((f + n) * rate / 70) }')"
    bytes=$(((to - from) * frame))
    [ "$(stat -c %s clip.raw)" = "$bytes" ] ||
      fail "$what: $(($(stat -c %s clip.raw) / frame)) sound frames for pictures $first on, not $((to - from))"
    cmp -s -i "$((from * frame)):0" -n "$bytes" render.raw clip.raw ||
      fail "$what: the sound is not the whole recording's from sample $from"
  done
  echo "$name: 30 clips exact"
}

jobs=()
for card in "sb 001 076200 16000 1 u8 whole" "sb201 002 126042 22050 1 u8 -" \
  "sbpro 003 126042 22050 2 u8 -" "sb16-16k 004 076200 16000 2 u8 -" "sb16 004 254104 44100 2 u8 -" \
  "gus 005 254104 44100 4 s16le whole"; do
  # shellcheck disable=SC2086
  (check_card $card) &
  jobs+=($!)
done
failed=0
for job in "${jobs[@]}"; do
  wait "$job" || failed=1
done
[ "$failed" = 0 ] || fail "a card's clips are not exact (above)"
echo ok
