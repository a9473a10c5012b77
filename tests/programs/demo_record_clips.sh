#!/usr/bin/env bash
# Clips are exact at any start, on every card: a --start S --seconds D recording's sound
# (FLAC) is, sample for sample, what the whole recording holds over the same stretch, and
# exactly as long as its pictures. 30 start points a card, from a fixed seed: 24 anywhere in
# the song, 6 after 212 s, where the timer's 70.0024 Hz has drifted furthest from the
# display's 70 Hz; almost every one falls inside a tick of the song.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder

clip_seconds=0.3
raw() { ffmpeg -v error -y -i "$1" -map 0:a -f "$2" -c:a "pcm_$2" "$3"; }
pictures() { ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }

# name, SOUND.CFG, rate, bytes per frame, sample format
for card in "sb 001 076200 16000 1 u8" "sb201 002 126042 22050 1 u8" "sbpro 003 126042 22050 2 u8" \
  "sb16-16k 004 076200 16000 2 u8" "sb16 004 254104 44100 2 u8" "gus 005 254104 44100 4 s16le"; do
  set -- $card
  name=$1 id=$2 rate=$4 frame=$5 format=$6
  printf "\\$id\\000\\040\\002\\007\\001\\${3:3:3}\\${3:0:3}" > SOUND.CFG
  "$BIN_DIR"/demo --headless --record whole.mkv > /dev/null || fail "$name: the whole recording"
  raw whole.mkv "$format" whole.raw
  starts=$(awk -v seed="$id" 'BEGIN {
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
    cmp -s -i "$((from * frame)):0" -n "$bytes" whole.raw clip.raw ||
      fail "$what: the sound is not the whole recording's from sample $from"
  done
  echo "$name: 30 clips exact"
done
echo ok
