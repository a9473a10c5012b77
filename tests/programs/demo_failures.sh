#!/usr/bin/env bash
# The demo's failure paths: no SOUND.CFG, a short one, a missing picture, no display, an
# unloadable module.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder
here=$(pwd -P)

run() { set +e; "$BIN_DIR"/demo --headless > out.txt 2> err.txt; status=$?; set -e; }

# No SOUND.CFG: status 1 right after the palette, nothing printed.
run
[ "$status" -eq 1 ] || fail "no SOUND.CFG: status $status"
[ ! -s out.txt ] || fail "no SOUND.CFG: printed something: $(cat out.txt)"
# The front end says why on standard error, and the ways on.
[ "$(wc -l < err.txt)" -eq 1 ] && grep -q "SOUND.CFG in $here is missing" err.txt &&
  grep -q 'setuppi' err.txt && grep -q 'demo --silent' err.txt ||
  fail "no SOUND.CFG: explanation: $(cat err.txt)"

# --silent needs no SOUND.CFG: the whole run to its credits, timed as the silent card times it.
set +e
"$BIN_DIR"/demo --headless --silent --trace > out.txt 2> trace.txt
status=$?
set -e
[ "$status" -eq 0 ] || fail "--silent without SOUND.CFG: status $status: $(cat trace.txt)"
grep -q "Nuha-Kalle" out.txt || fail "--silent without SOUND.CFG: no credits"
sed -n '/^-- trace$/,/^-- /p' "$SOURCE_DIR/tests/data/golden/silent.txt" | sed '1d;$d' > want.txt
cmp -s want.txt trace.txt || { diff -u want.txt trace.txt; fail "--silent: not the silent card's timing"; }

# Seven bytes are not a record; a SOUND.CFG that cannot be read as one is told for what it is.
cfg_told() { # what, expected end of the sentence
  run
  [ "$status" -eq 1 ] || fail "$1: status $status"
  grep -q "SOUND.CFG in $here $2; run setuppi" err.txt || fail "$1: explanation: $(cat err.txt)"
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
[ "$status" -eq 1 ] || fail "missing picture: status $status"
grep -q "unable to open" out.txt || fail "missing picture: no message: $(cat out.txt)"
[ "$(cat err.txt)" = "demo: cannot open bambrz.tav in $here" ] ||
  fail "missing picture: the front end's line: $(cat err.txt)"
mv away.tav bambrz.tav

# A missing sprite: its own message.
mv kakka.tav away.tav
run
[ "$status" -eq 1 ] || fail "missing sprite: status $status"
[ "$(cat out.txt)" = "$(printf '\nunable to open file')" ] || fail "missing sprite: message: $(od -c out.txt)"
mv away.tav kakka.tav

# A missing palette: its message, before the sound starts.
mv leka.tav away.tav
run
[ "$status" -eq 1 ] || fail "missing palette: status $status"
[ "$(cat out.txt)" = "$(printf '\nunable to open palette file')" ] || fail "missing palette: message: $(od -c out.txt)"
mv away.tav leka.tav

# A card whose host output cannot open: one line with the host's reason and the ways on,
# and nothing on standard output. The window needs no display when a driver is asked for.
printf '\001\000\040\002\007\001\200\076' > SOUND.CFG
set +e
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver "$BIN_DIR"/demo > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "no sound output: status $status"
[ ! -s out.txt ] || fail "no sound output: printed something: $(cat out.txt)"
[ "$(wc -l < err.txt)" -eq 1 ] && grep -q "output cannot open (.*no-such-driver.*)" err.txt &&
  grep -q 'demo --silent' err.txt || fail "no sound output: explanation: $(cat err.txt)"
printf '\000\000\040\002\007\001\200\076' > SOUND.CFG

# No display at all (no X, no Wayland, not even a runtime folder): one line of the demo's own,
# no doubled words and none of the display libraries' probing, status 1.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "$BIN_DIR"/demo \
  > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "no display: status $status"
[ "$(cat err.txt)" = "demo: cannot open a window: no display found (--headless runs without one)" ] ||
  fail "no display: message: $(cat err.txt)"

# A module that does not load: one line naming the reason, status 1.
printf 'RIFF\004\000\000\000WAVE' > kiksa.tav
run
[ "$status" -eq 1 ] || fail "bad module: status $status"
grep -q "not a module (status 4)" err.txt || fail "bad module: message: $(cat err.txt)"
rm kiksa.tav
run
[ "$status" -eq 1 ] || fail "missing module: status $status"
grep -q "(status 3)" err.txt || fail "missing module: message: $(cat err.txt)"
# A screenshot or a recording that would land on a file the demo reads (through a link, or
# under another name for the same file) is refused before the run: the file stays as it was.
cp "$DATA_DIR"/kiksa.tav .
for output in "--screenshot 1:song.png|song.png|kiksa.tav" "--record song.mkv|song.mkv|kiksa.tav" \
  "--screenshot 1:cfg.png|cfg.png|SOUND.CFG" "--record pic.mp4|pic.mp4|leka.tav"; do
  IFS='|' read -r option link onto <<< "$output"
  printf '\000\000\040\002\007\001\200\076' > SOUND.CFG
  ln -sf "$onto" "$link"
  cp "$onto" before.bin
  set +e
  # shellcheck disable=SC2086
  "$BIN_DIR"/demo --headless --seconds 2 $option > out.txt 2> err.txt
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$option onto $onto: status $status"
  grep -q "will not write .* over $onto" err.txt || fail "$option onto $onto: message: $(cat err.txt)"
  cmp -s before.bin "$onto" && [ -L "$link" ] || fail "$option onto $onto: $onto was written"
  rm "$link"
done
[ -z "$(find . -name '.*.tmp')" ] || fail "temporaries left: $(find . -name '.*.tmp')"
echo ok
