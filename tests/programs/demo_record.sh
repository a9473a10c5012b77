#!/usr/bin/env bash
# Recordings: picture and sound in step for the length asked, a playable file and no temporary
# one however the run ends (its chosen length, INT, TERM, HUP), a target that cannot be a file
# refused before the run, and a recording that fails leaving the old file as it was, status 1.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$DATA_DIR"/*.tav "$work"/
cd "$work"
printf '\004\000\040\002\007\001\104\254' > SOUND.CFG # Sound Blaster 16 at 44,100 Hz

streams() { ffprobe -v error -show_entries stream=codec_type,codec_name,width,height -of csv=p=0 "$1" | tr '\n' ' '; }
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
temporaries() { find "${2:-.}" -maxdepth 1 -name '.*.tmp' -o -maxdepth 1 -name '*.part'; }
no_temporaries() { # what, folder
  [ -z "$(temporaries "$1" "${2:-.}")" ] || { echo "$1: temporaries left:"; temporaries "$1" "${2:-.}"; exit 1; }
}

# A chosen length: a normal end (credits, status 0), exactly that long; the sound is the card's
# own, sample for sample, from time 0.
"$BIN_DIR"/demo --record three.mkv --seconds 3 > out.txt
grep -q "Nuha-Kalle" out.txt || { echo "--seconds: no credits"; exit 1; }
[ "$(streams three.mkv)" = "h264,video,640,480 flac,audio " ] || { echo "mkv streams: $(streams three.mkv)"; exit 1; }
[ "$(duration three.mkv)" = "3.000000" ] || { echo "mkv duration $(duration three.mkv)"; exit 1; }
"$BIN_DIR"/dsmplay --config SOUND.CFG --seconds 3 --wav render.wav kiksa.tav 2> /dev/null
ffmpeg -v error -i three.mkv -map 0:a -f u8 recorded.raw
ffmpeg -v error -i render.wav -f u8 rendered.raw
cmp -s recorded.raw rendered.raw || { echo "the recorded sound is not the card's"; exit 1; }
"$BIN_DIR"/demo --record two.mp4 --seconds 2 > /dev/null
[ "$(streams two.mp4)" = "h264,video,640,480 aac,audio " ] || { echo "mp4 streams: $(streams two.mp4)"; exit 1; }
[ "$(duration two.mp4)" = "2.000000" ] || { echo "mp4 duration $(duration two.mp4)"; exit 1; }
no_temporaries "--seconds"

# Low rates: the sound encoders wait for more sound than the picture queued in ffmpeg covers
# (AAC for 128 ms at 16,000 Hz, FLAC for 1.15 s at 4,000 Hz); neither may stall the run.
for cfg in 'low.mp4 \001\000\040\002\007\001\200\076' 'low.mkv \001\000\040\002\007\001\240\017'; do
  set -- $cfg
  printf "$2" > low.cfg
  mkdir -p low && cp ./*.tav low/ && cp low.cfg low/SOUND.CFG
  (cd low && timeout 60 "$BIN_DIR"/demo --record "$1" --seconds 3 > /dev/null) || { echo "$1 at a low rate: status $?"; exit 1; }
  [ "$(duration "low/$1")" = "3.000000" ] || { echo "$1 at a low rate: duration $(duration "low/$1")"; exit 1; }
done

# Signals mid-run: no credits, 128 + the signal, and what was recorded so far is a whole file.
# Job control keeps INT from being ignored in the background job.
set -m
for sig in INT TERM HUP QUIT; do
  "$BIN_DIR"/demo --record "$sig.mkv" > out.txt 2> err.txt &
  pid=$!
  for _ in $(seq 100); do
    [ "$(cat ./."$sig".mkv.*.tmp 2>/dev/null | wc -c)" -gt 50000 ] && break
    sleep 0.1
  done
  kill -s "$sig" "$pid"
  set +e
  wait "$pid"
  status=$?
  set -e
  want=$((128 + $(kill -l "$sig")))
  [ "$status" -eq "$want" ] || { echo "SIG$sig: status $status, not $want"; cat err.txt; exit 1; }
  [ ! -s out.txt ] || { echo "SIG$sig: credits printed"; exit 1; }
  grep -q "interrupted by SIG$sig" err.txt || { echo "SIG$sig: message"; cat err.txt; exit 1; }
  [ "$(streams "$sig.mkv")" = "h264,video,640,480 flac,audio " ] || { echo "SIG$sig streams: $(streams "$sig.mkv")"; exit 1; }
  awk -v d="$(duration "$sig.mkv")" 'BEGIN { exit !(d > 0 && d < 230) }' || { echo "SIG$sig: duration $(duration "$sig.mkv")"; exit 1; }
  no_temporaries "SIG$sig"
done
set +m

refused() { # what, target, expected message: status 1 before the run, nothing printed on stdout
  set +e
  "$BIN_DIR"/demo --record "$2" > out.txt 2> err.txt
  status=$?
  set -e
  [ "$status" -eq 1 ] || { echo "$1: status $status"; exit 1; }
  [ ! -s out.txt ] || { echo "$1: the run took place"; exit 1; }
  grep -q "$3" err.txt || { echo "$1: message"; cat err.txt; exit 1; }
}
mkdir folder.mkv
refused "a directory" folder.mkv "folder.mkv is a directory"
[ -d folder.mkv ] || { echo "the directory named as the target was removed"; exit 1; }
refused "a missing folder" nowhere/out.mkv "nowhere/out.mkv: No such file or directory"
[ ! -e nowhere ] || { echo "a missing folder was made"; exit 1; }
# Without its owner's write bit a file is kept, even by root, who could write it.
for mode in 444 464 446 060; do
  echo "kept" > locked.mkv
  chmod "$mode" locked.mkv
  refused "a file of mode $mode" locked.mkv "locked.mkv is write-protected"
  [ "$(cat locked.mkv)" = kept ] || { echo "a file of mode $mode was replaced"; exit 1; }
  rm -f locked.mkv
done
mkfifo fifo.mkv
refused "a FIFO" fifo.mkv "fifo.mkv is not a regular file"
[ -p fifo.mkv ] || { echo "the FIFO named as the target was replaced"; exit 1; }
no_temporaries "refused"

# A symbolic link as the target stays a link; the file it leads to takes the recording.
mkdir films
echo "old" > films/real.mkv
ln -s films/real.mkv link.mkv
"$BIN_DIR"/demo --record link.mkv --seconds 1 > /dev/null
[ -L link.mkv ] || { echo "the link was replaced"; exit 1; }
[ "$(duration films/real.mkv)" = "1.000000" ] || { echo "the linked file holds no recording"; exit 1; }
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
[ "$status" -eq 1 ] || { echo "failed encoder: status $status"; exit 1; }
grep -q "cannot record" err.txt || { echo "failed encoder: message"; cat err.txt; exit 1; }
cmp -s old.mkv old.copy || { echo "failed encoder: the old file changed"; exit 1; }
printf '#!/bin/sh\ncat > /dev/null\nexit 1\n' > fake/ffmpeg
set -m
PATH="$PWD/fake:$PATH" "$BIN_DIR"/demo --record old.mkv > out.txt 2> err.txt &
pid=$!
sleep 1
kill -s TERM "$pid"
set +e
wait "$pid"
status=$?
set -e
set +m
[ "$status" -eq 1 ] || { echo "failed encoder, then TERM: status $status"; exit 1; }
cmp -s old.mkv old.copy || { echo "failed encoder, then TERM: the old file changed"; exit 1; }
no_temporaries "failed encoder"

# An encoder that says it succeeded although its file is broken (as ffmpeg 5.1 does when the
# disk fills at its last write): the file is read back before it takes the name.
printf '#!/bin/sh\nffmpeg=$(PATH=%s command -v ffmpeg)\n"$ffmpeg" "$@" || exit\nfor a; do last=$a; done\ntruncate -s 60000 "${last#file:}"\n' "$PATH" > fake/ffmpeg
set +e
PATH="$PWD/fake:$PATH" "$BIN_DIR"/demo --record old.mkv --seconds 2 > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || { echo "broken file, success said: status $status"; cat err.txt; exit 1; }
grep -q "cannot record .*old.mkv: the file written does not hold the whole recording" err.txt ||
  { echo "broken file, success said: message"; cat err.txt; exit 1; }
cmp -s old.mkv old.copy || { echo "broken file, success said: the old file changed"; exit 1; }
no_temporaries "broken file"

# Past the file-size limit ffmpeg dies by SIGXFSZ: status 1, the old file kept.
set +e
(ulimit -f 20 && exec "$BIN_DIR"/demo --record old.mkv --seconds 3) > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q "cannot record .*old.mkv: ffmpeg was killed by signal 25" err.txt ||
  { echo "file-size limit: status $status"; cat err.txt; exit 1; }
cmp -s old.mkv old.copy || { echo "file-size limit: the old file changed"; exit 1; }
no_temporaries "file-size limit"

# A disk that fills: a 64 KiB file system holding an old recording keeps it as it was.
mkdir small
if mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
  trap 'umount "$work/small"; rm -rf "$work"' EXIT
  cp old.mkv small/
  for seconds in 2 8; do
    set +e
    "$BIN_DIR"/demo --record small/old.mkv --seconds "$seconds" > out.txt 2> err.txt
    status=$?
    set -e
    [ "$status" -eq 1 ] || { echo "full disk at $seconds s: status $status"; cat err.txt; exit 1; }
    grep -q "cannot record" err.txt || { echo "full disk at $seconds s: message"; cat err.txt; exit 1; }
    cmp -s small/old.mkv old.copy || { echo "full disk at $seconds s: the old file changed"; exit 1; }
    no_temporaries "full disk at $seconds s" small
  done
else
  echo "no tmpfs can be mounted here (needs root): the full disk is left untried"
fi
echo ok
