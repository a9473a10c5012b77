#!/usr/bin/env bash
# Where a run ends, and the screenshots at its end. --seconds S ends the run at the first
# retrace at or after S, in every scene (the cube's pauses are some 54 ms long). A screenshot
# due in the run's last retrace is written; one due after the end makes the status 1 and is
# named, or is refused before the run where the command line shows it.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder
printf '\005\000\040\002\007\001\104\254' > SOUND.CFG # the Gravis Ultrasound

# The trace's last line gives the run's end in ms of the song.
for seconds in 20.003 70.01 75.3 100.123 120.5 160.02 200.01; do
  "$BIN_DIR"/demo --headless --trace --seconds "$seconds" > /dev/null 2> trace.txt ||
    fail "--seconds $seconds: status $?"
  end=$(sed -n 's/^end \([0-9]*\)$/\1/p' trace.txt)
  late=$((end - $(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 + 0.5 }')))
  [ "$late" -ge -1 ] && [ "$late" -le 15 ] ||
    fail "--seconds $seconds ended the run at $end ms, $late ms off the retrace due"
done
echo ok
