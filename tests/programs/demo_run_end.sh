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

# Shots due in the run's last retrace are written, with status 0.
shot_taken() { # file, options...
  local file=$1; shift
  rm -f "$file"
  "$BIN_DIR"/demo --headless "$@" > /dev/null 2> err.txt || fail "demo $*: status $?: $(cat err.txt)"
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" = 89504e47 ] || fail "demo $*: no $file"
  [ ! -s err.txt ] || fail "demo $*: said $(cat err.txt)"
}
shot_taken b.png --seconds 2 --screenshot 1.99:b.png
shot_taken c.png --seconds 2 --screenshot 2:c.png
shot_taken d.png --start 100 --seconds 3 --screenshot 102.99:d.png
shot_taken e.png --screenshot 230.38:e.png # the song ends at 230.394; a retrace at 230.386

# Shots due after the end: status 1 and one line naming each, after the credits.
shot_missed() { # file, options...
  local file=$1 status; shift
  rm -f "$file"
  set +e
  "$BIN_DIR"/demo --headless "$@" > out.txt 2> err.txt
  status=$?
  set -e
  [ "$status" = 1 ] || fail "demo $*: status $status, not 1"
  [ ! -e "$file" ] || fail "demo $*: wrote $file"
  [ "$(wc -l < err.txt)" = 1 ] && grep -q "^demo: .*$file" err.txt ||
    fail "demo $*: not one line naming $file: $(cat err.txt)"
  grep -q "Nuha-Kalle" out.txt || fail "demo $*: no credits"
}
shot_missed e.png --screenshot 230.39:e.png
shot_missed f.png --screenshot 500:f.png
shot_missed g.png --start 231 --screenshot 231:g.png
grep -qx "demo: cannot write g.png: the run ended before 231 s" err.txt || fail "g.png: $(cat err.txt)"

# After --seconds the command line shows it: refused before the run, as a bad command line.
set +e
"$BIN_DIR"/demo --headless --seconds 2 --screenshot 1:a.png --screenshot 2.5:h.png > out.txt 2> err.txt
status=$?
set -e
[ "$status" = 2 ] && [ ! -s out.txt ] && [ ! -e a.png ] && [ ! -e h.png ] ||
  fail "a shot after --seconds: status $status, $(cat out.txt)"
[ "$(head -n 1 err.txt)" = "demo: --screenshot at 2.5 s (h.png) comes after the run's end at 2 s" ] ||
  fail "a shot after --seconds: $(cat err.txt)"
echo ok
