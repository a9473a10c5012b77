#!/usr/bin/env bash
# Recordings: picture and sound in step for the length asked, a playable file and no temporary
# one however the run ends (its chosen length, INT, TERM, HUP), a target that cannot be a file
# refused before the run, and a recording that fails leaving the old file as it was, status 1.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder
printf '\004\000\040\002\007\001\104\254' > SOUND.CFG # Sound Blaster 16 at 44,100 Hz

streams() { ffprobe -v error -show_entries stream=codec_type,codec_name,width,height -of csv=p=0 "$1" | tr '\n' ' '; }
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
temporaries() { find "${2:-.}" -maxdepth 1 -name '.*.tmp' -o -maxdepth 1 -name '*.part'; }
no_temporaries() { # what, folder
  [ -z "$(temporaries "$1" "${2:-.}")" ] || fail "$1: temporaries left: $(temporaries "$1" "${2:-.}")"
}

# A chosen length: a normal end (credits, status 0), exactly that long; the sound is the card's
# own, sample for sample, from time 0.
"$BIN_DIR"/demo --record three.mkv --seconds 3 > out.txt
grep -q "Nuha-Kalle" out.txt || fail "--seconds: no credits"
[ "$(streams three.mkv)" = "h264,video,640,480 flac,audio " ] || fail "mkv streams: $(streams three.mkv)"
[ "$(duration three.mkv)" = "3.000000" ] || fail "mkv duration $(duration three.mkv)"
"$BIN_DIR"/dsmplay --config SOUND.CFG --seconds 3 --wav render.wav kiksa.tav 2> /dev/null
ffmpeg -v error -i three.mkv -map 0:a -f u8 recorded.raw
ffmpeg -v error -i render.wav -f u8 rendered.raw
cmp -s recorded.raw rendered.raw || fail "the recorded sound is not the card's"
"$BIN_DIR"/demo --record two.mp4 --seconds 2 > /dev/null
[ "$(streams two.mp4)" = "h264,video,640,480 aac,audio " ] || fail "mp4 streams: $(streams two.mp4)"
[ "$(duration two.mp4)" = "2.000000" ] || fail "mp4 duration $(duration two.mp4)"
no_temporaries "--seconds"

# On a terminal the progress line ends before the credits start.
script -qec "'$BIN_DIR/demo' --record tty.mkv --seconds 3" /dev/null < /dev/null | tr '\r' '\n' > tty.txt
grep -q "^recording: *2 s$" tty.txt || fail "no progress line on a terminal: $(cat tty.txt)"
! grep "recording: " tty.txt | grep -vq "^recording: *[0-9]* s$" ||
  fail "the progress line runs into: $(grep "recording: " tty.txt)"
grep -q "Nuha-Kalle" tty.txt || fail "no credits on the terminal"

# Low rates: the sound encoders wait for more sound than the picture queued in ffmpeg covers
# (AAC for 128 ms at 16,000 Hz, FLAC for 1.15 s at 4,000 Hz); neither may stall the run.
for cfg in 'low.mp4 \001\000\040\002\007\001\200\076' 'low.mkv \001\000\040\002\007\001\240\017'; do
  set -- $cfg
  printf "$2" > low.cfg
  mkdir -p low && cp ./*.tav low/ && cp low.cfg low/SOUND.CFG
  (cd low && timeout 60 "$BIN_DIR"/demo --record "$1" --seconds 3 > /dev/null) || fail "$1 at a low rate: status $?"
  [ "$(duration "low/$1")" = "3.000000" ] || fail "$1 at a low rate: duration $(duration "low/$1")"
done

# Signals mid-run: no credits, 128 + the signal, and what was recorded so far is a whole file.
# Job control keeps INT from being ignored in the background job.
# Under way: more than 50 kB of the recording written.
recorded() { [ "$(cat ./."$1".mkv.*.tmp 2> /dev/null | wc -c)" -gt 50000 ]; }
set -m
for sig in INT TERM HUP QUIT; do
  "$BIN_DIR"/demo --record "$sig.mkv" > out.txt 2> err.txt &
  pid=$!
  wait_until 60 recorded "$sig" || fail "SIG$sig: no recording under way after 60 s: $(cat err.txt)"
  wait_catches "$pid" "$sig" "SIG$sig"
  kill -s "$sig" "$pid"
  wait_ended "$pid" 60 "SIG$sig"
  want=$((128 + $(kill -l "$sig")))
  [ "$status" -eq "$want" ] || fail "SIG$sig: status $status, not $want: $(cat err.txt)"
  [ ! -s out.txt ] || fail "SIG$sig: credits printed"
  grep -q "interrupted by SIG$sig" err.txt || fail "SIG$sig: message: $(cat err.txt)"
  [ "$(streams "$sig.mkv")" = "h264,video,640,480 flac,audio " ] || fail "SIG$sig streams: $(streams "$sig.mkv")"
  awk -v d="$(duration "$sig.mkv")" 'BEGIN { exit !(d > 0 && d < 230) }' || fail "SIG$sig: duration $(duration "$sig.mkv")"
  no_temporaries "SIG$sig"
done
set +m

refused() { # what, target, expected message: status 1 before the run, nothing printed on stdout
  set +e
  "$BIN_DIR"/demo --record "$2" > out.txt 2> err.txt
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$1: status $status"
  [ ! -s out.txt ] || fail "$1: the run took place"
  grep -q "$3" err.txt || fail "$1: message: $(cat err.txt)"
}
mkdir folder.mkv
refused "a directory" folder.mkv "folder.mkv is a directory"
[ -d folder.mkv ] || fail "the directory named as the target was removed"
refused "a missing folder" nowhere/out.mkv "nowhere/out.mkv: No such file or directory"
[ ! -e nowhere ] || fail "a missing folder was made"
# Without its owner's write bit a file is kept, even by root, who could write it.
for mode in 444 464 446 060; do
  echo "kept" > locked.mkv
  chmod "$mode" locked.mkv
  refused "a file of mode $mode" locked.mkv "locked.mkv is write-protected"
  [ "$(cat locked.mkv)" = kept ] || fail "a file of mode $mode was replaced"
  rm -f locked.mkv
done
mkfifo fifo.mkv
refused "a FIFO" fifo.mkv "fifo.mkv is not a regular file"
[ -p fifo.mkv ] || fail "the FIFO named as the target was replaced"
no_temporaries "refused"

# A symbolic link as the target stays a link; the file it leads to takes the recording.
mkdir films
echo "old" > films/real.mkv
ln -s films/real.mkv link.mkv
"$BIN_DIR"/demo --record link.mkv --seconds 1 > /dev/null
[ -L link.mkv ] || fail "the link was replaced"
[ "$(duration films/real.mkv)" = "1.000000" ] || fail "the linked file holds no recording"
no_temporaries "beside the linked file" films

# An encoder that fails: status 1 whatever ended the run, the old file kept byte for byte.
mkdir fake
printf '#!/bin/sh\nhead -c 2000000 > /dev/null\nexit 1\n' > fake/ffmpeg
chmod +x fake/ffmpeg
echo "an older recording" > old.mkv
cp old.mkv old.copy
set +e
PATH="$PWD/fake:$PATH" "$BIN_DIR"/demo --record old.mkv > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "failed encoder: status $status"
grep -q "cannot record" err.txt || fail "failed encoder: message: $(cat err.txt)"
cmp -s old.mkv old.copy || fail "failed encoder: the old file changed"
printf '#!/bin/sh\ncat > /dev/null\nexit 1\n' > fake/ffmpeg
set -m
PATH="$PWD/fake:$PATH" "$BIN_DIR"/demo --record old.mkv > out.txt 2> err.txt &
pid=$!
wait_until 60 pgrep -x -P "$pid" ffmpeg > /dev/null || fail "failed encoder, then TERM: the encoder did not start"
wait_catches "$pid" TERM "failed encoder, then TERM"
kill -s TERM "$pid"
wait_ended "$pid" 60 "failed encoder, then TERM"
set +m
[ "$status" -eq 1 ] || fail "failed encoder, then TERM: status $status"
cmp -s old.mkv old.copy || fail "failed encoder, then TERM: the old file changed"
no_temporaries "failed encoder"

# An encoder that says it succeeded although its file is broken (as ffmpeg 5.1 does when the
# disk fills at its last write): the file is read back before it takes the name.
printf '#!/bin/sh\nffmpeg=$(PATH=%s command -v ffmpeg)\n"$ffmpeg" "$@" || exit\nfor a; do last=$a; done\ntruncate -s 60000 "${last#file:}"\n' "$PATH" > fake/ffmpeg
set +e
PATH="$PWD/fake:$PATH" "$BIN_DIR"/demo --record old.mkv --seconds 2 > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "broken file, success said: status $status: $(cat err.txt)"
grep -q "cannot record .*old.mkv: the file written does not hold the whole recording" err.txt ||
  fail "broken file, success said: message: $(cat err.txt)"
cmp -s old.mkv old.copy || fail "broken file, success said: the old file changed"
no_temporaries "broken file"

# Past the file-size limit ffmpeg dies by SIGXFSZ: status 1, the old file kept.
set +e
(ulimit -f 20 && exec "$BIN_DIR"/demo --record old.mkv --seconds 3) > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "cannot record .*old.mkv: ffmpeg was killed by signal 25" err.txt ||
  fail "file-size limit: status $status: $(cat err.txt)"
cmp -s old.mkv old.copy || fail "file-size limit: the old file changed"
no_temporaries "file-size limit"

# A disk that fills: a 64 KiB file system holding an old recording keeps it as it was.
mkdir small
if mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
  exit_steps+=('umount "$work/small"')
  cp old.mkv small/
  for seconds in 2 8; do
    set +e
    "$BIN_DIR"/demo --record small/old.mkv --seconds "$seconds" > out.txt 2> err.txt
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "full disk at $seconds s: status $status: $(cat err.txt)"
    grep -q "cannot record" err.txt || fail "full disk at $seconds s: message: $(cat err.txt)"
    cmp -s small/old.mkv old.copy || fail "full disk at $seconds s: the old file changed"
    no_temporaries "full disk at $seconds s" small
  done
else
  echo "no tmpfs can be mounted here (needs root): the full disk is left untried"
fi
# A check that hangs (an ffprobe first on PATH that never ends) is ended by a stop signal: the
# demo ends with 128 + the signal, keeps the recording that ffmpeg finished and says that it
# went unchecked; an ffmpeg that hangs after its last frame is ended too, and the recording,
# not whole, is removed and told.
mkdir hang
for program in ffprobe ffmpeg; do
  rm -f hang/*
  if [ "$program" = ffprobe ]; then
    printf '#!/bin/sh\necho $$ > "%s/hang/started"\nexec sleep 600\n' "$work" > hang/ffprobe
  else
    # Takes the picture and the sound to their end, then never ends.
    printf '#!/bin/sh\ncat <&3 > /dev/null &\ncat > /dev/null\necho $$ > "%s/hang/started"\nexec sleep 600\n' \
      "$work" > hang/ffmpeg
  fi
  chmod +x "hang/$program"
  rm -f hung.mkv
  PATH="$work/hang:$PATH" "$BIN_DIR"/demo --record hung.mkv --seconds 2 > out.txt 2> err.txt &
  pid=$!
  wait_until 60 test -s hang/started || fail "hanging $program: never started: $(cat err.txt)"
  kill -TERM "$pid"
  wait_ended "$pid" 20 "hanging $program, then TERM"
  [ "$status" -eq 143 ] || fail "hanging $program, then TERM: status $status, not 143: $(cat err.txt)"
  ! running "$(cat hang/started)" || fail "hanging $program: still running after the demo ended"
  if [ "$program" = ffprobe ]; then
    grep -q "hung.mkv is kept .*unchecked" err.txt || fail "hanging ffprobe: message: $(cat err.txt)"
    [ "$(duration hung.mkv)" = "2.000000" ] || fail "hanging ffprobe: recording not kept whole"
  else
    grep -q "cannot record .*hung.mkv: a signal ended it" err.txt ||
      fail "hanging ffmpeg: message: $(cat err.txt)"
    [ ! -e hung.mkv ] || fail "hanging ffmpeg: an unfinished recording kept"
  fi
  no_temporaries "hanging $program"
done
# TERM while the finished file is flushed (raised in its fsync): the file is kept, the check
# cut short and said, and the status is 143 once it is in place.
rm -f commit.mkv
set +e
RAISE_IN_FSYNC=15 LD_PRELOAD="$BIN_DIR/raise_in_fsync.so" ASAN_OPTIONS=verify_asan_link_order=0 \
  "$BIN_DIR"/demo --record commit.mkv --seconds 1 > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 143 ] || fail "TERM during the finish: status $status, not 143: $(cat err.txt)"
[ "$(duration commit.mkv)" = "1.000000" ] || fail "TERM during the finish: the recording not kept"
grep -q "commit.mkv is kept .*unchecked" err.txt || fail "TERM during the finish: $(cat err.txt)"
no_temporaries "TERM during the finish"
echo ok
