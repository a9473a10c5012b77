#!/usr/bin/env bash
# The demo's options for people: bad ones are refused, screenshots are PNG files of what the
# display shows and never harm a file they cannot replace, and a recording without ffmpeg
# fails clearly.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$DATA_DIR"/*.tav "$work"/
cd "$work"
printf '\000\000\040\002\007\001\200\076' > SOUND.CFG

"$BIN_DIR"/demo --help | grep -q -- "--screenshot SECONDS:FILE" || { echo "--help"; exit 1; }

for bad in "--scale 0" "--scale x" "--record out.avi" "--screenshot 5" "--screenshot x:a.png" "--seconds 0" "--seconds x" "--bogus"; do
  set +e
  "$BIN_DIR"/demo $bad > out.txt 2> err.txt
  status=$?
  set -e
  [ "$status" -eq 2 ] || { echo "demo $bad: status $status"; exit 1; }
  grep -q "^demo: " err.txt || { echo "demo $bad: no message"; exit 1; }
done

# The title picture, then the cube scene: two different PNG files of the whole 320x200 frame.
"$BIN_DIR"/demo --headless --screenshot 100:cube.png --screenshot 5:title.png > /dev/null
for f in title.png cube.png; do
  [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "$f is no PNG"; exit 1; }
  [ "$(od -An -j16 -N8 -tx1 "$f" | tr -d ' \n')" = "00000140000000c8" ] || { echo "$f is not 320x200"; exit 1; }
done
! cmp -s title.png cube.png || { echo "the two screenshots are the same"; exit 1; }

# A screenshot replaces a file whole or not at all: a write-protected PNG, a FIFO and a full
# disk each fail the run (status 1, with the reason) and keep what was there.
shot_fails() { # what, target, expected message
  set +e
  timeout 60 "$BIN_DIR"/demo --headless --seconds 6 --screenshot "5:$2" > /dev/null 2> err.txt
  status=$?
  set -e
  [ "$status" -eq 1 ] || { echo "screenshot over $1: status $status"; cat err.txt; exit 1; }
  grep -q "^demo: cannot write $2: $3$" err.txt || { echo "screenshot over $1: message"; cat err.txt; exit 1; }
  [ -z "$(find . -name '.*.tmp')" ] || { echo "screenshot over $1: temporaries left"; exit 1; }
}
cp title.png locked.png
chmod 444 locked.png
shot_fails "a write-protected file" locked.png "Permission denied"
cmp -s title.png locked.png || { echo "a write-protected screenshot was replaced"; exit 1; }
mkfifo fifo.png
shot_fails "a FIFO" fifo.png "not a regular file"
[ -p fifo.png ] || { echo "the FIFO was replaced"; exit 1; }
cp title.png limited.png
set +e
(ulimit -f 1 && exec "$BIN_DIR"/demo --headless --seconds 6 --screenshot 5:limited.png) > /dev/null 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "^demo: cannot write limited.png: File too large$" err.txt ||
  { echo "screenshot past the file-size limit: status $status"; cat err.txt; exit 1; }
cmp -s title.png limited.png || { echo "a screenshot past the file-size limit harmed the old file"; exit 1; }
[ -z "$(find . -name '.*.tmp')" ] || { echo "screenshot past the file-size limit: temporaries left"; exit 1; }
mkdir small
if mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
  trap 'umount "$work/small"; rm -rf "$work"' EXIT
  echo "an older picture" > small/old.png
  head -c 60000 /dev/zero > small/filler 2>/dev/null || true
  shot_fails "a full disk" small/old.png "No space left on device"
  [ "$(cat small/old.png)" = "an older picture" ] || { echo "a full disk harmed the old screenshot"; exit 1; }
else
  echo "no tmpfs can be mounted here (needs root): the full disk is left untried"
fi

# --seconds: the run ends normally after that much PC time, through the shutdown, with credits.
"$BIN_DIR"/demo --headless --trace --seconds 40 > out.txt 2> err.txt
[ "$(awk '$1 == "scene" { print $2 }' err.txt | tr '\n' ' ')" = "1 2 " ] || { echo "--seconds 40: scenes"; cat err.txt; exit 1; }
grep -q "^end 40[0-9][0-9][0-9]$" err.txt || { echo "--seconds 40: end"; cat err.txt; exit 1; }
grep -q "Nuha-Kalle" out.txt || { echo "--seconds 40: no credits"; exit 1; }

# Recording needs ffmpeg: without it, a clear message and status 1, and no file.
set +e
PATH=/nonexistent "$BIN_DIR"/demo --record out.mkv > /dev/null 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || { echo "record without ffmpeg: status $status"; exit 1; }
grep -q "ffmpeg was not found" err.txt || { echo "record without ffmpeg:"; cat err.txt; exit 1; }
[ -z "$(ls out.mkv* 2>/dev/null)" ] || { echo "record without ffmpeg left files:"; ls out.mkv*; exit 1; }
# ffprobe, which reads the recording back, is looked for before the run as well.
mkdir only-ffmpeg
ln -s "$(command -v ffmpeg)" only-ffmpeg/ffmpeg
set +e
PATH="$PWD/only-ffmpeg" "$BIN_DIR"/demo --record out.mkv > /dev/null 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "ffprobe, which checks the finished recording, was not found" err.txt ||
  { echo "record without ffprobe: status $status"; cat err.txt; exit 1; }
echo ok
