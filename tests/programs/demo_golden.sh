#!/usr/bin/env bash
# Golden runs: whole runs repeat exactly, so for each card the exact --trace output, checksums
# of screenshots at fixed times in every scene, of the run's sound (recorded, FLAC) and of
# dsmplay's render of the song on the same card, both in 10 s stretches, and the credits'
# bytes are kept in tests/data/golden/<card>.txt. A change shows as a diff of the expected and
# actual text, and a line per part that differs names the card, the part and, for the sound,
# the first stretch that differs. UPDATE_GOLDEN=1 writes the files anew after an intended change.
source "$(dirname "$0")/lib/common.sh" || exit 1
golden=$SOURCE_DIR/tests/data/golden
demo_folder

# Seconds of PC time: two moments in each of the six scenes.
shots=(5 20 35 50 70 110 128 145 160 200 218 228)
shot_args=()
for t in "${shots[@]}"; do
  shot_args+=(--screenshot "$t:shot-$t.png")
done

# The samples of a file's first sound stream, as 16-bit little-endian (exact for 8-bit and
# 16-bit sound, FLAC or WAV): the frame count, then a sha256 for every 10 s from the start.
sound_sums() { # file
  local rate channels
  IFS=, read -r rate channels < <(ffprobe -v error -select_streams a:0 \
    -show_entries stream=sample_rate,channels -of csv=p=0 "$1")
  ffmpeg -v error -i "$1" -map 0:a:0 -f s16le -y samples.raw
  echo "frames $(($(stat -c %s samples.raw) / (channels * 2))) at $rate Hz, $channels channels"
  rm -f stretch.*
  split -b $((rate * channels * 2 * 10)) -d -a 3 samples.raw stretch.
  local i=0 f
  for f in stretch.*; do
    echo "$((i * 10)) $(sha256sum < "$f" | cut -d' ' -f1)"
    i=$((i + 1))
  done
  rm -f stretch.* samples.raw
}

# The lines of one part of a golden file: from its "-- " heading up to the next.
part() { # heading, file
  awk -v h="-- $1" '/^-- / { on = index($0, h) == 1; next } on' "$2"
}

parts=(trace screenshots sound dsmplay credits)
failed=0
run_card() {
  local name=$1 cfg=$2
  printf "$cfg" > SOUND.CFG
  rm -f shot-*.png run.mkv render.wav
  local sound=0
  [ "${cfg:0:4}" = '\000' ] || sound=1
  set +e
  if [ "$sound" = 1 ]; then
    "$BIN_DIR"/demo --record run.mkv --trace "${shot_args[@]}" > credits.bin 2> trace.txt
  else
    "$BIN_DIR"/demo --headless --trace "${shot_args[@]}" > credits.bin 2> trace.txt
  fi
  local status=$?
  set -e
  {
    echo "status $status"
    echo "-- trace"
    cat trace.txt
    echo "-- screenshots (seconds, sha256)"
    for t in "${shots[@]}"; do
      if [ -f "shot-$t.png" ]; then
        echo "$t $(sha256sum < "shot-$t.png" | cut -d' ' -f1)"
      else
        echo "$t none"
      fi
    done
    if [ "$sound" = 1 ]; then
      echo "-- sound of the run (seconds, sha256 of the 16-bit samples from there)"
      sound_sums run.mkv
      "$BIN_DIR"/dsmplay --config SOUND.CFG --quiet --wav render.wav kiksa.tav
      echo "-- dsmplay --wav of the song on this card (seconds, sha256 as above)"
      sound_sums render.wav
    fi
    echo "-- credits"
    od -An -c credits.bin
  } > actual.txt
  if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    mkdir -p "$golden"
    cp actual.txt "$golden/$name.txt"
    echo "$name: written"
  elif diff -u "$golden/$name.txt" actual.txt; then
    echo "$name: as before"
  else
    local p first where
    for p in "${parts[@]}"; do
      cmp -s <(part "$p" "$golden/$name.txt") <(part "$p" actual.txt) && continue
      first=$(diff <(part "$p" "$golden/$name.txt") <(part "$p" actual.txt) |
        awk '/^[<>]/ { print $2; exit }' || true)
      case $first in
        [0-9]*) where="first in the 10 s from $first s" ;;
        *) where="in its length" ;;
      esac
      case $p in
        sound) echo "$name: the run's sound differs from the golden run's, $where" ;;
        dsmplay) echo "$name: dsmplay's render of the song differs from the golden one, $where" ;;
        *) echo "$name: the $p differ from the golden run's" ;;
      esac
    done
    failed=1
  fi
}

run_card silent '\000\000\040\002\007\001\200\076'
run_card sound-blaster '\001\000\040\002\007\001\100\037'
run_card sound-blaster-pro '\003\000\040\002\005\001\042\126'
run_card sound-blaster-16 '\004\000\040\002\005\001\104\254'
run_card gravis-ultrasound '\005\000\040\002\005\001\104\254'
[ "$failed" = 0 ] || fail "a run differs from its golden run (above)"
