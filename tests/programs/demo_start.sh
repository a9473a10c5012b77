#!/usr/bin/env bash
# Starting anywhere: a run from --start S shows exactly what a run from the start shows from S
# on (screenshots byte for byte), traces the same lines and ends the same way, for each card,
# at 0, inside scenes, on a scene's first retrace and past the end; and a recorded clip holds
# the same pictures and, sample for sample, the same sound as the same stretch of a whole
# recording.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder

# Screenshot times for every start: the start itself and a little later, so that the first
# retrace shown and the run after it are both compared.
check_card() {
  local name=$1 cfg=$2
  printf "$cfg" > SOUND.CFG
  mkdir -p "$name" && rm -f "$name"/*
  "$BIN_DIR"/demo --headless --trace > "$name/credits" 2> "$name/trace"
  # A scene's first retrace: the first retrace (a 70th of a second) at or after its start.
  local scene4
  scene4=$(awk '$1 == "scene" && $2 == 4 { printf "%.6f", int($3 * 70 / 1000 + 1) / 70 }' "$name/trace")
  local starts=(0 12.5 61.44 100 "$scene4" 187.3 229.9 300)
  local shots=()
  for s in "${starts[@]}"; do
    for d in 0 0.3 7; do
      t=$(awk -v s="$s" -v d="$d" 'BEGIN { printf "%.6f", s + d }')
      shots+=(--screenshot "$t:$name/whole-$s-$d.png")
    done
  done
  # Those after the song's end are not written, and make the status 1.
  set +e
  "$BIN_DIR"/demo --headless "${shots[@]}" > /dev/null 2> "$name/missed"
  local whole_status=$?
  set -e
  [ "$whole_status" -eq 1 ] || fail "$name: the whole run with shots past its end: status $whole_status"
  for s in "${starts[@]}"; do
    local args=()
    for d in 0 0.3 7; do
      t=$(awk -v s="$s" -v d="$d" 'BEGIN { printf "%.6f", s + d }')
      args+=(--screenshot "$t:$name/start-$s-$d.png")
    done
    set +e
    "$BIN_DIR"/demo --headless --trace --start "$s" "${args[@]}" > "$name/credits-$s" 2> "$name/said-$s"
    local status=$?
    set -e
    grep -v "^demo: cannot write" "$name/said-$s" > "$name/trace-$s" || true
    local missed=0
    for d in 0 0.3 7; do
      [ -f "$name/whole-$s-$d.png" ] || missed=$((missed + 1))
    done
    [ "$status" -eq $((missed > 0)) ] && [ "$(grep -c "^demo: cannot write" "$name/said-$s")" -eq "$missed" ] ||
      fail "$name --start $s: status $status: $(cat "$name/said-$s")"
    cmp -s "$name/trace" "$name/trace-$s" || { diff -u "$name/trace" "$name/trace-$s"; fail "$name --start $s: the trace differs"; }
    cmp -s "$name/credits" "$name/credits-$s" || fail "$name --start $s: the credits differ"
    for d in 0 0.3 7; do
      local whole="$name/whole-$s-$d.png" start="$name/start-$s-$d.png"
      if [ -f "$whole" ]; then
        cmp -s "$whole" "$start" || fail "$name --start $s: the screenshot $d s later differs"
      else
        [ ! -f "$start" ] || fail "$name --start $s: a screenshot past the end"
      fi
    done
  done
  echo "$name: every start shows what the whole run shows"
}

# A clip across the cut from the second picture to the cube, and the whole recording up to
# its end: the same sound sample for sample; the same pictures frame for frame (the encoder
# is lossy, so each clip frame must be close to the whole recording's frame at the same time,
# and a clip one frame off would show the cut a frame early or late).
check_clip() {
  local name=$1 cfg=$2 rate=$3
  printf "$cfg" > SOUND.CFG
  "$BIN_DIR"/demo --record "$name-whole.mkv" --seconds 64 > /dev/null
  "$BIN_DIR"/demo --record "$name-clip.mkv" --start 60 --seconds 4 > "$name-clip.out"
  grep -q "Nuha-Kalle" "$name-clip.out" || fail "$name clip: no credits"
  [ "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$name-clip.mkv")" = "4.000000" ] ||
    fail "$name clip: not 4 s long"
  if [ "$rate" -eq 0 ]; then
    [ "$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$name-clip.mkv")" = video ] ||
      fail "$name clip: a silent card's clip holds more than the picture"
  else
    ffmpeg -v error -i "$name-whole.mkv" -map 0:a -f s16le -c:a pcm_s16le "$name-whole.raw"
    ffmpeg -v error -i "$name-clip.mkv" -map 0:a -f s16le -c:a pcm_s16le "$name-clip.raw"
    local frame_bytes=$(( $(ffprobe -v error -show_entries stream=channels -of csv=p=0 "$name-clip.mkv") * 2 ))
    local skip=$(( 60 * rate * frame_bytes ))
    [ "$(stat -c %s "$name-clip.raw")" -eq $(( 4 * rate * frame_bytes )) ] || fail "$name clip: sound length"
    tail -c +$(( skip + 1 )) "$name-whole.raw" | cmp -s - "$name-clip.raw" ||
      fail "$name clip: the sound differs from the whole recording's from 60 s on"
  fi
  # Frames are paired by their number: the files' millisecond times round differently.
  for shift in 0 1 -1; do
    local from=$(( 4200 + shift ))
    ffmpeg -v error -i "$name-whole.mkv" -i "$name-clip.mkv" -lavfi \
      "[0:v]trim=start_frame=$from,settb=1/70,setpts=N[w];[1:v]settb=1/70,setpts=N[c];[w][c]psnr=stats_file=psnr-$shift.log" \
      -f null - 2> /dev/null
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^psnr_avg:/) { split($i, v, ":"); print v[2] } }' \
      "psnr-$shift.log" | sort -g | head -1 > "worst-$shift"
  done
  awk -v a="$(cat worst-0)" 'BEGIN { exit !(a == "inf" || a > 30) }' ||
    fail "$name clip: frame for frame, the worst PSNR is $(cat worst-0) dB"
  for shift in 1 -1; do
    awk -v a="$(cat "worst-$shift")" 'BEGIN { exit !(a != "inf" && a < 20) }' ||
      fail "$name clip: one frame off ($shift) matches as well ($(cat "worst-$shift") dB)"
  done
  echo "$name: the clip is the whole recording's stretch"
}

check_card silent '\000\000\040\002\007\001\200\076'
check_card sound-blaster-pro '\003\000\040\002\005\001\042\126'
check_card gravis-ultrasound '\005\000\040\002\005\001\104\254'
check_clip silent '\000\000\040\002\007\001\200\076' 0
check_clip sound-blaster-16 '\004\000\040\002\007\001\104\254' 44100
check_clip gravis-ultrasound '\005\000\040\002\005\001\104\254' 44100

# --start is checked like any number, and a screenshot before it would show nothing.
for bad in "--start x" "--start -1" "--start 10 --screenshot 5:a.png"; do
  set +e
  "$BIN_DIR"/demo --headless $bad > /dev/null 2> err.txt
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "'$bad': status $status"
  grep -q "^demo: " err.txt || fail "'$bad': no message"
done
# A clip that starts after the song's end holds nothing: it is refused and leaves no file.
set +e
"$BIN_DIR"/demo --record late.mkv --start 300 > /dev/null 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "a clip past the end: status $status"
grep -q "before the time --start asks for" err.txt || { cat err.txt; fail "a clip past the end: message"; }
[ ! -e late.mkv ] && [ -z "$(ls ./*.part 2>/dev/null)" ] || fail "a clip past the end left a file"
echo ok
