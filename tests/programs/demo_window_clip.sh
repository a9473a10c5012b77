#!/usr/bin/env bash
# The clip key: F10 marks a start, F10 again the end, and a second run records that span of
# the PC's time while the window plays on. The clip equals `demo --record --start A --seconds
# D` of the span, sample for sample and frame for frame, also when the run seeks back between
# the marks; it never replaces a file; Esc while it is written finishes it, TERM abandons it
# and leaves nothing; without ffmpeg the title says what to install.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/demo_window.sh"
printf '\004\000\040\002\007\001\104\254' > SOUND.CFG # Sound Blaster 16 at 44,100 Hz
export SDL_AUDIODRIVER=dummy

samples() { ffmpeg -v error -i "$1" -map 0:a -f s16le -; }
frames() { ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#'; }
saved_line() { grep -q "^demo: clip of .* saved as $(pwd -P)/$1 " err.txt; }
# The clip named in err.txt against the recording of the options it gives.
check_clip() { # file, what
  wait_until 120 saved_line "$1" || fail "$2: no clip $1: $(cat err.txt)"
  local options
  options=$(sed -n "s|^demo: clip of .* saved as $(pwd -P)/$1 (demo --record FILE \\(.*\\))\$|\\1|p" err.txt)
  # shellcheck disable=SC2086 # the options are words
  "$BIN_DIR"/demo --record "want-$1" $options > /dev/null 2>&1 || fail "$2: --record $options failed"
  cmp -s <(samples "$1") <(samples "want-$1") || fail "$2: the clip's sound is not that of --record $options"
  cmp -s <(frames "$1") <(frames "want-$1") || fail "$2: the clip's pictures are not those of --record $options"
  echo "$options"
}

echo "not a clip" > demo-clip-001.mkv # taken: the first clip goes to 002
"$BIN_DIR"/demo > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:0[1-9]")
xdotool key --window "$window" F10
wait_title "demo - 1/6 - 0:0[0-9] - clip from 0:0[0-9]" > /dev/null
wait_title "demo - 1/6 - 0:1[1-9] - clip from 0:0[0-9]" > /dev/null
xdotool key --window "$window" F10
wait_title "demo - 1/6 - 0:[0-9]+ - writing clip [0-9]+%" > /dev/null
wait_title "demo - [1-6]/6 - [0-9:]+ - clip saved as demo-clip-002.mkv" > /dev/null
[ "$(cat demo-clip-001.mkv)" = "not a clip" ] || fail "the file in the way was written over"
options=$(check_clip demo-clip-002.mkv "a clip")
seconds=${options#*--seconds }
awk -v s="${seconds%% *}" 'BEGIN { exit !(s > 2 && s < 20) }' || fail "a clip of $seconds s"

# Across a seek back: the end is marked before the start; the clip is the span between them.
xdotool key --window "$window" Home
wait_title "demo - 1/6 - 0:1[0-9]( - .*)?" > /dev/null
xdotool key --window "$window" F10
xdotool key --window "$window" Left
wait_title "demo - 1/6 - 0:0[3-9] - clip from 0:1[0-9]" > /dev/null
xdotool key --window "$window" F10
options=$(check_clip demo-clip-003.mkv "a clip across a seek back")
start=${options#--start }
awk -v s="${start%% *}" 'BEGIN { exit !(s > 2 && s < 10) }' || fail "across a seek back: $options"

# Esc while a clip is written: it is finished first, then the run ends as always.
xdotool key --window "$window" F10
wait_title "demo - .* - clip from [0-9:]+" > /dev/null
xdotool key --window "$window" F10
wait_title "demo - .* - writing clip [0-9]+%" > /dev/null
press_escape "$window" "Esc while a clip is written"
[ "$status" -eq 0 ] || fail "Esc while a clip is written: status $status: $(cat err.txt)"
grep -q "Nuha-Kalle" out.txt || fail "Esc while a clip is written: no credits"
grep -q "^demo: finishing the clip of " err.txt || fail "Esc: not said: $(cat err.txt)"
check_clip demo-clip-004.mkv "a clip finished at Esc" > /dev/null
xdotool keyup Escape # held since the window went, it would end the next one at once
[ -z "$(find . -maxdepth 1 -name '.demo-clip-*')" ] || fail "Esc: temporaries left: $(ls -a)"

# TERM while a clip is written: abandoned, nothing left of it.
"$BIN_DIR"/demo > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:0[1-9]")
xdotool key --window "$window" F10
wait_title "demo - .* - clip from [0-9:]+" > /dev/null
wait_title "demo - 1/6 - 0:0[5-9] - clip from [0-9:]+" > /dev/null
xdotool key --window "$window" F10
wait_title "demo - .* - writing clip [0-9]+%" > /dev/null
wait_catches "$demo" TERM "TERM while a clip is written"
kill -TERM "$demo"
wait_ended "$demo" 60 "TERM while a clip is written"
[ "$status" -eq 143 ] || fail "TERM while a clip is written: status $status: $(cat err.txt)"
grep -q "^demo: the clip of .* was abandoned; nothing was written" err.txt || fail "TERM: not said: $(cat err.txt)"
[ ! -e demo-clip-005.mkv ] || fail "TERM: an abandoned clip was kept"
[ -z "$(find . -maxdepth 1 -name '.demo-clip-*' -o -maxdepth 1 -name '*.tmp')" ] || fail "TERM: temporaries left: $(ls -a)"

# Without ffmpeg: the first F10 says in the title what to install.
PATH=/nowhere "$BIN_DIR"/demo > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:0[1-9]")
xdotool key --window "$window" F10
wait_title "demo - .* - no clip: install ffmpeg \\(apt-get install ffmpeg\\)" > /dev/null
press_escape "$window" "Esc without ffmpeg"
[ "$status" -eq 0 ] || fail "Esc without ffmpeg: status $status"
echo ok
