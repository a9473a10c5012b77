#!/usr/bin/env bash
# The demo's failure paths: no SOUND.CFG, a short one, a missing picture, no display, an
# unloadable module.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$DATA_DIR"/*.tav "$work"/
cd "$work"
here=$(pwd -P)

run() { set +e; "$BIN_DIR"/demo --headless > out.txt 2> err.txt; status=$?; set -e; }

# No SOUND.CFG: status 1 right after the palette, nothing printed.
run
[ "$status" -eq 1 ] || { echo "no SOUND.CFG: status $status"; exit 1; }
[ ! -s out.txt ] || { echo "no SOUND.CFG: printed something"; cat out.txt; exit 1; }
# The front end says why on standard error, and the ways on.
[ "$(wc -l < err.txt)" -eq 1 ] && grep -q "SOUND.CFG in $here is missing" err.txt &&
  grep -q 'setuppi' err.txt && grep -q 'demo --silent' err.txt ||
  { echo "no SOUND.CFG: explanation"; cat err.txt; exit 1; }

# --silent needs no SOUND.CFG: the whole run to its credits, timed as the silent card times it.
set +e
"$BIN_DIR"/demo --headless --silent --trace > out.txt 2> trace.txt
status=$?
set -e
[ "$status" -eq 0 ] || { echo "--silent without SOUND.CFG: status $status"; cat trace.txt; exit 1; }
grep -q "Nuha-Kalle" out.txt || { echo "--silent without SOUND.CFG: no credits"; exit 1; }
sed -n '/^-- trace$/,/^-- /p' "$SOURCE_DIR/tests/data/golden/silent.txt" | sed '1d;$d' > want.txt
cmp -s want.txt trace.txt || { echo "--silent: not the silent card's timing"; diff -u want.txt trace.txt; exit 1; }

# Seven bytes are not a record; a SOUND.CFG that cannot be read as one is told for what it is.
cfg_told() { # what, expected end of the sentence
  run
  [ "$status" -eq 1 ] || { echo "$1: status $status"; exit 1; }
  grep -q "SOUND.CFG in $here $2; run setuppi" err.txt || { echo "$1: explanation"; cat err.txt; exit 1; }
}
printf '\000\000\040\002\007\001\200' > SOUND.CFG
cfg_told "a 7-byte SOUND.CFG" "is shorter than its 8 bytes"
rm SOUND.CFG
mkdir SOUND.CFG
cfg_told "a directory" "is a directory"
rmdir SOUND.CFG
mkfifo SOUND.CFG
cfg_told "a FIFO" "is not a regular file"
rm SOUND.CFG
printf '\000\000\040\002\007\001\200\076' > SOUND.CFG
chmod 000 SOUND.CFG
if [ "$(id -u)" -ne 0 ]; then
  cfg_told "an unreadable file" "cannot be read: Permission denied"
fi
chmod 644 SOUND.CFG

printf '\000\000\040\002\007\001\200\076' > SOUND.CFG

# A missing picture ends the program from its reader with its message; status 1, as a failure.
mv bambrz.tav away.tav
run
[ "$status" -eq 1 ] || { echo "missing picture: status $status"; exit 1; }
grep -q "unable to open" out.txt || { echo "missing picture: no message"; cat out.txt; exit 1; }
[ "$(cat err.txt)" = "demo: cannot open bambrz.tav in $here" ] ||
  { echo "missing picture: the front end's line"; cat err.txt; exit 1; }
mv away.tav bambrz.tav

# A missing sprite: its own message.
mv kakka.tav away.tav
run
[ "$status" -eq 1 ] || { echo "missing sprite: status $status"; exit 1; }
[ "$(cat out.txt)" = "$(printf '\nunable to open file')" ] || { echo "missing sprite: message"; od -c out.txt; exit 1; }
mv away.tav kakka.tav

# A missing palette: its message, before the sound starts.
mv leka.tav away.tav
run
[ "$status" -eq 1 ] || { echo "missing palette: status $status"; exit 1; }
[ "$(cat out.txt)" = "$(printf '\nunable to open palette file')" ] || { echo "missing palette: message"; od -c out.txt; exit 1; }
mv away.tav leka.tav

# A card whose host output cannot open: one line with the host's reason and the ways on,
# and nothing on standard output. The window needs no display when a driver is asked for.
printf '\001\000\040\002\007\001\200\076' > SOUND.CFG
set +e
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver "$BIN_DIR"/demo > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || { echo "no sound output: status $status"; exit 1; }
[ ! -s out.txt ] || { echo "no sound output: printed something"; cat out.txt; exit 1; }
[ "$(wc -l < err.txt)" -eq 1 ] && grep -q "output cannot open (.*no-such-driver.*)" err.txt &&
  grep -q 'demo --silent' err.txt || { echo "no sound output: explanation"; cat err.txt; exit 1; }
printf '\000\000\040\002\007\001\200\076' > SOUND.CFG

# No display at all (no X, no Wayland, not even a runtime folder): one line of the demo's own,
# no doubled words and none of the display libraries' probing, status 1.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "$BIN_DIR"/demo \
  > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || { echo "no display: status $status"; exit 1; }
[ "$(cat err.txt)" = "demo: cannot open a window: no display found (--headless runs without one)" ] ||
  { echo "no display: message"; cat err.txt; exit 1; }

# A module that does not load: one line naming the reason, status 1.
printf 'RIFF\004\000\000\000WAVE' > kiksa.tav
run
[ "$status" -eq 1 ] || { echo "bad module: status $status"; exit 1; }
grep -q "not a module (status 4)" err.txt || { echo "bad module: message"; cat err.txt; exit 1; }
rm kiksa.tav
run
[ "$status" -eq 1 ] || { echo "missing module: status $status"; exit 1; }
grep -q "(status 3)" err.txt || { echo "missing module: message"; cat err.txt; exit 1; }
echo ok
