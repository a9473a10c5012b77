#!/usr/bin/env bash
# dsmplay's renders in the formats their names ask for, and batches: a FLAC render decodes to
# exactly the WAV render's samples, an Ogg Vorbis render holds as many frames at the card's
# rate, and --render writes each module's file beside it or into --out-dir, each replaced
# only when complete.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/dsm.sh"
dsmplay="$BIN_DIR/dsmplay"
cd "$work"

# The sound of a WAV file: what follows its 44-byte header.
samples() { tail -c +45 "$1"; }

# The demo's song, 3 s of it, with every card format: 16-bit stereo, 8-bit mono and stereo.
cp "$DATA_DIR/kiksa.tav" song.tav
for card in "--card 5" "--card 1 --rate 8000" "--card 4 --rate 22050"; do
  # shellcheck disable=SC2086
  "$dsmplay" $card --seconds 3 --wav ref.wav song.tav
  # shellcheck disable=SC2086
  "$dsmplay" $card --seconds 3 --out song.flac song.tav
  flac --silent --force -d -o decoded.wav song.flac
  [ "$(head -c 44 decoded.wav | od -An -tx1)" = "$(head -c 44 ref.wav | od -An -tx1)" ] ||
    fail "$card: the FLAC's format or length differs from the WAV's"
  cmp -s <(samples decoded.wav) <(samples ref.wav) || fail "$card: the FLAC's samples differ"
  [ "$(samples ref.wav | tr -d '\000\200' | head -c 1000 | wc -c)" -gt 100 ] ||
    fail "$card: the song is silent, which proves nothing"
  # shellcheck disable=SC2086
  "$dsmplay" $card --seconds 3 --out song.ogg song.tav
  rate=$(od -An -tu4 -j24 -N4 ref.wav | tr -d ' ')
  channels=$(od -An -tu2 -j22 -N2 ref.wav | tr -d ' ')
  ogg=$(ffprobe -v error -show_entries stream=sample_rate,channels,duration_ts -of csv=p=0 song.ogg)
  [ "$ogg" = "$rate,$channels,$((3 * rate))" ] ||
    fail "$card: the Ogg's rate, channels and frames are $ogg, not $rate,$channels,$((3 * rate))"
done
# Any case of the ending; other endings are refused before anything is written.
"$dsmplay" --seconds 1 --out LOUD.FLAC song.tav && flac --silent -t LOUD.FLAC || fail ".FLAC"
set +e; "$dsmplay" --out song.mp3 song.tav 2> err.txt; got=$?; set -e
[ "$got" = 2 ] && grep -qx 'dsmplay: --out takes a file name ending in .wav, .flac or .ogg, - or /dev/null, not "song.mp3"; try dsmplay --help' err.txt ||
  fail "--out song.mp3: status $got, $(cat err.txt)"

# Replace when complete: a failing FLAC leaves the old file; a read-only one is refused.
echo old > old.flac
ln -s /dev/full full.flac
set +e; "$dsmplay" --seconds 1 --out full.flac song.tav 2> err.txt; got=$?; set -e
[ "$got" = 1 ] && grep -qx 'dsmplay: cannot write full.flac: not a regular file' err.txt &&
  [ -L full.flac ] || fail "a FLAC named as a device: status $got, $(cat err.txt)"
mkdir small
if mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
  exit_steps+=('umount "$work/small"')
  echo old > small/old.flac
  set +e; "$dsmplay" --seconds 1 --out small/old.flac song.tav 2> err.txt; got=$?; set -e
  [ "$got" = 1 ] && grep -qx 'dsmplay: small/old.flac: No space left on device' err.txt &&
    [ "$(cat small/old.flac)" = old ] && [ -z "$(ls -A small | grep -v '^old.flac$')" ] ||
    fail "a FLAC onto a full disk: status $got, $(cat err.txt)"
else
  echo "no tmpfs can be mounted here (needs root): the full disk is left untried"
fi
chmod a-w old.flac
set +e; "$dsmplay" --seconds 1 --out old.flac song.tav 2> err.txt; got=$?; set -e
[ "$got" = 1 ] && [ "$(cat old.flac)" = old ] || fail "a read-only FLAC was replaced: $(cat err.txt)"
chmod u+w old.flac
set -m
"$dsmplay" --loop --seconds 100000 --out old.flac song.tav 2> err.txt &
pid=$!
wait_catches "$pid" INT "an interrupted FLAC"
wait_until 30 compgen -G '.old.flac.*' > /dev/null || fail "an interrupted FLAC: no temporary after 30 s"
kill -INT "$pid"
wait_ended "$pid" 30 "an interrupted FLAC"
got=$status
set +m
[ "$got" = 130 ] && [ "$(cat old.flac)" = old ] && ! ls .old.flac.* 2> /dev/null ||
  fail "an interrupted FLAC: status $got, $(cat err.txt)"

# A batch: each module's file beside it, in the format asked for.
mkdir sub
empty_song tiny 1 1 > sub/tiny.dsm
cp song.tav other.tav
"$dsmplay" --render --seconds 1 song.tav sub/tiny.dsm 2> err.txt
[ -s song.wav ] && [ -s sub/tiny.wav ] || fail "--render: $(ls -R)"
grep -qx 'dsmplay: sub/tiny.dsm: wrote sub/tiny.wav' err.txt || fail "--render said: $(cat err.txt)"
"$dsmplay" --seconds 1 --wav one.wav song.tav
cmp -s one.wav song.wav || fail "--render wrote another sound than --wav"
mkdir out
"$dsmplay" --render --format flac --out-dir out --quiet --seconds 1 song.tav sub/tiny.dsm 2> err.txt
[ ! -s err.txt ] || fail "--render --quiet said: $(cat err.txt)"
flac --silent -t out/song.flac out/tiny.flac || fail "--out-dir: $(ls out)"

# One module that fails does not stop the others, and the status tells; a module whose file
# cannot be replaced keeps it.
echo keep > out/song.flac
chmod a-w out/song.flac
rm out/tiny.flac
set +e
"$dsmplay" --render --format flac --out-dir out --seconds 1 song.tav missing.tav sub/tiny.dsm 2> err.txt
got=$?
set -e
[ "$got" = 1 ] && [ "$(cat out/song.flac)" = keep ] && [ -s out/tiny.flac ] &&
  grep -q '^dsmplay: missing.tav: cannot open the file' err.txt ||
  fail "a batch with failures: status $got, $(cat err.txt)"

# The silent card makes no sound to render: said once for the whole batch.
set +e; "$dsmplay" --card 0 --render song.tav sub/tiny.dsm 2> err.txt; got=$?; set -e
[ "$got" = 2 ] &&
  [ "$(cat err.txt)" = "dsmplay: rendering needs a sound card that plays (1 to 5); try dsmplay --help" ] ||
  fail "--render on the silent card: status $got, $(cat err.txt)"

# Names that would collide, and standard input, are refused before anything is written.
for args in "--render song.tav song.dsm" "--render -" "--format flac song.tav" "--render --out x.wav song.tav"; do
  set +e
  # shellcheck disable=SC2086
  "$dsmplay" $args < song.tav > /dev/null 2> err.txt
  got=$?
  set -e
  [ "$got" = 2 ] && [ "$(wc -l < err.txt)" = 1 ] || fail "$args: status $got, $(cat err.txt)"
done
grep -q "would render to" <("$dsmplay" --render song.tav song.dsm 2>&1) || fail "no word of the collision"
# A stop signal while the finished file is being put in place (raised in its flush) waits for
# it: the file is whole, and the status is then 128 + the signal.
for format in wav flac; do
  rm -f "commit.$format"
  set +e
  RAISE_IN_FSYNC=15 LD_PRELOAD="$BIN_DIR/raise_in_fsync.so" ASAN_OPTIONS=verify_asan_link_order=0 \
    "$dsmplay" --card 4 --seconds 1 --out "commit.$format" song.tav 2> err.txt
  got=$?
  set -e
  [ "$got" = 143 ] || fail "TERM during the $format commit: status $got, not 143: $(cat err.txt)"
  [ -s "commit.$format" ] || fail "TERM during the $format commit: no file"
  grep -q "commit.$format was written" err.txt || fail "TERM during the $format commit: $(cat err.txt)"
  [ -z "$(find . -name '.*.tmp')" ] || fail "TERM during the $format commit: temporaries left"
done
echo "dsmplay render: ok"
