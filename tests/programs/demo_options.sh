#!/usr/bin/env bash
# The demo's options for people: bad ones are refused, screenshots are PNG files of what the
# display shows and never harm a file they cannot replace, and a recording without ffmpeg
# fails clearly.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder
printf '\000\000\040\002\007\001\200\076' > SOUND.CFG

"$BIN_DIR"/demo --help > help.txt || fail "--help: status $?"
grep -q -- "--screenshot SECONDS:FILE" help.txt || fail "--help"

for bad in "--scale 0" "--scale x" "--record out.avi" "--screenshot 5" "--screenshot x:a.png" "--seconds 0" "--seconds x" "--bogus"; do
  set +e
  "$BIN_DIR"/demo $bad > out.txt 2> err.txt
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "demo $bad: status $status"
  grep -q "^demo: " err.txt || fail "demo $bad: no message"
done

# The title picture, then the cube scene: two different PNG files of the whole 320x200 frame.
"$BIN_DIR"/demo --headless --screenshot 100:cube.png --screenshot 5:title.png > /dev/null
for f in title.png cube.png; do
  [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$f is no PNG"
  [ "$(od -An -j16 -N8 -tx1 "$f" | tr -d ' \n')" = "00000140000000c8" ] || fail "$f is not 320x200"
done
! cmp -s title.png cube.png || fail "the two screenshots are the same"

# A screenshot replaces a file whole or not at all: a write-protected PNG, a FIFO and a full
# disk each fail the run (status 1, with the reason) and keep what was there.
shot_fails() { # what, target, expected message
  set +e
  timeout 60 "$BIN_DIR"/demo --headless --seconds 6 --screenshot "5:$2" > /dev/null 2> err.txt
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "screenshot over $1: status $status: $(cat err.txt)"
  grep -q "^demo: cannot write $2: $3$" err.txt || fail "screenshot over $1: message: $(cat err.txt)"
  [ -z "$(find . -name '.*.tmp')" ] || fail "screenshot over $1: temporaries left"
}
cp title.png locked.png
chmod 444 locked.png
shot_fails "a write-protected file" locked.png "Permission denied"
cmp -s title.png locked.png || fail "a write-protected screenshot was replaced"
mkfifo fifo.png
shot_fails "a FIFO" fifo.png "not a regular file"
[ -p fifo.png ] || fail "the FIFO was replaced"
cp title.png limited.png
set +e
(ulimit -f 1 && exec "$BIN_DIR"/demo --headless --seconds 6 --screenshot 5:limited.png) > /dev/null 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "^demo: cannot write limited.png: File too large$" err.txt ||
  fail "screenshot past the file-size limit: status $status: $(cat err.txt)"
cmp -s title.png limited.png || fail "a screenshot past the file-size limit harmed the old file"
[ -z "$(find . -name '.*.tmp')" ] || fail "screenshot past the file-size limit: temporaries left"
mkdir small
if mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
  exit_steps+=('umount "$work/small"')
  echo "an older picture" > small/old.png
  head -c 60000 /dev/zero > small/filler 2>/dev/null || true
  shot_fails "a full disk" small/old.png "No space left on device"
  [ "$(cat small/old.png)" = "an older picture" ] || fail "a full disk harmed the old screenshot"
else
  echo "no tmpfs can be mounted here (needs root): the full disk is left untried"
fi

# --seconds: the run ends normally after that much PC time, through the shutdown, with credits.
"$BIN_DIR"/demo --headless --trace --seconds 40 > out.txt 2> err.txt
[ "$(awk '$1 == "scene" { print $2 }' err.txt | tr '\n' ' ')" = "1 2 " ] || fail "--seconds 40: scenes: $(cat err.txt)"
grep -q "^end 40[0-9][0-9][0-9]$" err.txt || fail "--seconds 40: end: $(cat err.txt)"
grep -q "Nuha-Kalle" out.txt || fail "--seconds 40: no credits"

# Recording needs ffmpeg: without it, a clear message and status 1, and no file.
set +e
PATH=/nonexistent "$BIN_DIR"/demo --record out.mkv > /dev/null 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "record without ffmpeg: status $status"
grep -q "ffmpeg was not found" err.txt || fail "record without ffmpeg:: $(cat err.txt)"
[ -z "$(ls out.mkv* 2>/dev/null)" ] || fail "record without ffmpeg left files: $(ls out.mkv*)"
# ffprobe, which reads the recording back, is looked for before the run as well.
mkdir only-ffmpeg
ln -s "$(command -v ffmpeg)" only-ffmpeg/ffmpeg
set +e
PATH="$PWD/only-ffmpeg" "$BIN_DIR"/demo --record out.mkv > /dev/null 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "ffprobe, which checks the finished recording, was not found" err.txt ||
  fail "record without ffprobe: status $status: $(cat err.txt)"
echo ok
