#!/usr/bin/env bash
# Keys as the page has them: Space pauses and resumes as P does; M mutes (the device gets
# silence, the song keeps its time) and unmutes; seek keys pressed in quick succession all
# count, each adding to the target of the one before (five Page Down 12 ms apart from 0:00
# reach scene 6; ten Right 10 s each, 100 s); a held Right repeats.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/demo_window.sh"
printf '\004\000\040\002\007\001\104\254' > SOUND.CFG # Sound Blaster 16 at 44,100 Hz
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/sound.raw

"$BIN_DIR"/demo > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:0[0-9]")
xdotool key --window "$window" space
wait_title "demo - 1/6 - 0:[0-9]+ \\(paused\\)" > /dev/null
xdotool key --window "$window" space
wait_title "demo - 1/6 - 0:[0-9]+" > /dev/null

# Muted: what reaches the device from a moment on is silence, and the clock goes on.
# The device's bytes from offset on, less those of silence (0x80 in unsigned 8-bit, 0 in signed
# 16-bit): 64 kB, half a second or more, after more than that has gone by since the key.
size() { stat -c %s sound.raw; }
heard() { tail -c +$(($1 + 1)) sound.raw | head -c 65536 | tr -d '\000\200' | head -c 1; }
xdotool key --window "$window" m
wait_title "demo - 1/6 - 0:[0-9]+ \\(muted\\)" > /dev/null
from=$(($(size) + 65536)) # what was queued before has played by then
wait_until 30 eval '[ "$(size)" -gt $((from + 65536)) ]' || fail "muted: the sound stopped"
[ -z "$(heard "$from")" ] || fail "muted: the device got sound"
xdotool key --window "$window" m
wait_title "demo - 1/6 - 0:[0-9]+" > /dev/null
from=$(($(size) + 65536))
wait_until 30 eval '[ "$(size)" -gt $((from + 65536)) ]' || fail "unmuted: the sound stopped"
[ -n "$(heard "$from")" ] || fail "unmuted: the device got silence"

# Presses in quick succession, paused at 0:00.
xdotool key --window "$window" p
xdotool key --window "$window" Home
wait_title "demo - 1/6 - 0:00 \\(paused\\)" > /dev/null
xdotool key --window "$window" --delay 12 Next Next Next Next Next
wait_title "demo - 6/6 - [0-9:]+ \\(paused\\)" > /dev/null
xdotool key --window "$window" Home
wait_title "demo - 1/6 - 0:00 \\(paused\\)" > /dev/null
xdotool key --window "$window" --delay 12 Right Right Right Right Right Right Right Right Right Right
wait_title "demo - [1-6]/6 - 1:40 \\(paused\\)" > /dev/null
# Held: Right repeats (about 25 times a second, after the first half second).
xdotool key --window "$window" Home
wait_title "demo - 1/6 - 0:00 \\(paused\\)" > /dev/null
xdotool keydown --window "$window" Right
wait_title "demo - [1-6]/6 - [1-9]:[0-9]+ \\(paused\\)" > /dev/null
xdotool keyup --window "$window" Right
press_escape "$window" "Esc"
xdotool keyup Escape
[ "$status" -eq 0 ] || fail "Esc: status $status: $(cat err.txt)"

# Esc pressed while the run is still ending for a seek ends the demo all the same, as Esc does:
# the credits, status 0.
"$BIN_DIR"/demo > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:0[0-9]")
xdotool keydown --window "$window" --delay 0 Next Next Next Next Escape
wait_ended "$demo" 30 "Esc right after seek keys"
xdotool keyup Escape
[ "$status" -eq 0 ] || fail "Esc right after seek keys: status $status: $(cat err.txt)"
grep -q "Nuha-Kalle" out.txt || fail "Esc right after seek keys: no credits"
echo ok
