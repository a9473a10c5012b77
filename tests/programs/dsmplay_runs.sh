#!/usr/bin/env bash
# dsmplay as a person runs it: errors, rendering to WAV, the timeline and the description.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/dsm.sh"
dsmplay="$BIN_DIR/dsmplay"
cd "$work"

u32at() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
u16at() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }

# A one-pattern song of one channel at speed 1 and 125 BPM: 64 rows of 20 ms, 1.28 s.
empty_song tiny 1 1 > tiny.tav

# Errors: one line on standard error, exit status 1 (2 for the command line).
expect_error() {
  local status=$1 text=$2; shift 2
  set +e; "$dsmplay" "$@" > out.txt 2> err.txt; local got=$?; set -e
  [ "$got" = "$status" ] || fail "dsmplay $* exited $got, not $status"
  grep -qF -- "$text" err.txt || fail "dsmplay $*: no \"$text\" in: $(cat err.txt)"
  [ ! -s out.txt ] || fail "dsmplay $* wrote to standard output"
  # A wrong command line is one line, pointing to the help.
  [ "$status" != 2 ] || { [ "$(wc -l < err.txt)" = 1 ] && grep -q '; try dsmplay --help$' err.txt; } ||
    fail "dsmplay $*: not one line pointing to --help: $(cat err.txt)"
}
head -c 100 tiny.tav > short.tav
printf 'RIFF\x04\x00\x00\x00WAVE' > wave.tav
expect_error 1 "dsmplay: missing.tav: cannot open the file: No such file or directory (status 3)" \
  --wav x.wav missing.tav
expect_error 1 'dsmplay: wave.tav: not a module of this format (a RIFF file of form type "WAVE", not "DSMF") (status 4)' \
  --info wave.tav
expect_error 1 "dsmplay: short.tav: the file ends at byte 100, inside the song chunk, which starts at byte 12 (status 5)" \
  --timeline short.tav
expect_error 2 "unknown option --bogus" --bogus tiny.tav
expect_error 2 "--card takes a number from 0 to 5" --card 6 tiny.tav
expect_error 2 "no module file given" --wav x.wav
expect_error 2 "rendering with --loop needs --seconds" --wav x.wav --loop tiny.tav
# No length is no render: an empty WAV would look like a song's.
for seconds in 0 -1 -0.5 0.0 nan; do
  expect_error 2 "--seconds takes a number of seconds more than 0, not \"$seconds\"" \
    --seconds "$seconds" --wav x.wav tiny.tav
done
expect_error 2 '--seconds takes a number of seconds more than 0, not "0"' --timeline --seconds 0 tiny.tav
# Any length up to the most a count of seconds in 32 bits holds; past it, the limit is said.
"$dsmplay" --timeline --seconds 4294967 tiny.tav > /dev/null 2> err.txt ||
  fail "--seconds 4294967 refused: $(cat err.txt)"
expect_error 2 '--seconds takes at most 4294967295 seconds, not "4294967296"' \
  --timeline --seconds 4294967296 tiny.tav
[ ! -e x.wav ] || fail "a refused command line wrote x.wav"
# The silent card chosen on the command line for a render is a wrong command line.
expect_error 2 "rendering needs a sound card that plays (1 to 5)" --card 0 --wav x.wav tiny.tav
expect_error 2 "rendering needs a sound card that plays (1 to 5)" --out x.wav --card 0 tiny.tav
printf '\x01\x00' > SOUND.CFG
expect_error 1 "SOUND.CFG: not a SOUND.CFG (that holds at least 8 bytes; this file has 2)" \
  --config SOUND.CFG --wav x.wav tiny.tav
# Read as the demo reads it: a longer file gives its first 8 bytes, and a card above 5 is the
# silent device, which plays but makes nothing to render.
printf '\004\000\040\002\007\001\100\037\377' > long.cfg
"$dsmplay" --config long.cfg --seconds 0.5 --wav nine.wav tiny.tav 2> err.txt ||
  fail "a 9-byte SOUND.CFG refused: $(cat err.txt)"
[ "$(od -An -tu4 -j24 -N4 nine.wav | tr -d ' ')" = 8000 ] || fail "a 9-byte SOUND.CFG: not its rate"
for card in 6 9 255; do
  printf "\\$(printf %03o "$card")\\000\\040\\002\\007\\001\\100\\037" > high.cfg
  "$dsmplay" --config high.cfg --seconds 0.2 tiny.tav > /dev/null 2> err.txt < /dev/null ||
    fail "card $card in SOUND.CFG refused: $(cat err.txt)"
  expect_error 1 "rendering needs a sound card that plays (1 to 5)" --config high.cfg --wav x.wav tiny.tav
done
"$dsmplay" --help > help.txt || fail "--help: status $?"
grep -q "usage: dsmplay" help.txt || fail "--help"

# Rendering: the song once, to the row where it starts over, in the card's own format.
check_wav() {
  local file=$1 rate=$2 channels=$3 bits=$4 frames=$5
  local data=$((frames * channels * bits / 8))
  [ "$(head -c 4 "$file")" = RIFF ] || fail "$file: no RIFF"
  [ "$(u32at "$file" 4)" = $((36 + data)) ] || fail "$file: RIFF length $(u32at "$file" 4)"
  [ "$(u16at "$file" 22)" = "$channels" ] || fail "$file: channels"
  [ "$(u32at "$file" 24)" = "$rate" ] || fail "$file: rate $(u32at "$file" 24)"
  [ "$(u16at "$file" 34)" = "$bits" ] || fail "$file: bits"
  [ "$(u32at "$file" 40)" = "$data" ] || fail "$file: data length $(u32at "$file" 40), not $data"
  [ "$(stat -c %s "$file")" = $((44 + data)) ] || fail "$file: size"
}
"$dsmplay" --wav gus.wav tiny.tav
check_wav gus.wav 44100 2 16 $((64 * 882))
"$dsmplay" --card 1 --rate 8000 --wav sb.wav tiny.tav
check_wav sb.wav 8000 1 8 $((64 * 160))
printf '\x04\x00\x20\x02\x07\x01\x22\x56' > SOUND.CFG # Sound Blaster 16 at 22050 Hz
"$dsmplay" --config SOUND.CFG --wav sb16.wav tiny.tav
check_wav sb16.wav 22050 2 8 $((64 * 441))
"$dsmplay" --loop --seconds 3 --wav long.wav tiny.tav
check_wav long.wav 44100 2 16 $((3 * 44100))

# The timeline: every row once and the row where the song starts over.
"$dsmplay" --timeline tiny.tav > timeline.txt
[ "$(wc -l < timeline.txt)" = 65 ] || fail "timeline has $(wc -l < timeline.txt) lines"
[ "$(head -n 1 timeline.txt)" = "0.000 0 0 0 1 125" ] || fail "first row: $(head -n 1 timeline.txt)"
[ "$(tail -n 1 timeline.txt)" = "1280.000 0 0 0 1 125" ] || fail "last row: $(tail -n 1 timeline.txt)"

"$dsmplay" --info tiny.tav > info.txt
grep -q '^Song: *"tiny"' info.txt || fail "--info: no song name"
grep -q '^Length: *0:01.280, 64 rows' info.txt || fail "--info: length: $(grep Length info.txt)"
[ "$(sed -n 3p info.txt)" = "Speed:         1 ticks a row at 125 BPM (50.0 ticks a second)" ] ||
  fail "--info: $(sed -n 3p info.txt)"

# The speed the player uses: an InitBPM of 0 plays at 32.
{ head -c 67 tiny.tav; bytes 0; tail -c +69 tiny.tav; } > slow.tav
"$dsmplay" --info slow.tav > info.txt || fail "--info slow.tav: status $?"
grep -qF "1 ticks a row at 32 BPM (12.8 ticks a second); the file says 1 ticks at 0 BPM" info.txt ||
  fail "--info of InitBPM 0: $("$dsmplay" --info slow.tav | sed -n 3p)"

# Several modules: each described under its name; played one after another.
"$dsmplay" --info tiny.tav slow.tav > two.txt
[ "$(grep -c '^==> ' two.txt)" = 2 ] && grep -qx '==> slow.tav <==' two.txt || fail "--info of two files"
"$dsmplay" --card 0 --seconds 0.2 tiny.tav tiny.tav > out.txt 2> err.txt || fail "playing two files"
[ ! -s out.txt ] && [ ! -s err.txt ] || fail "playing off a terminal printed: $(cat out.txt err.txt)"

# Standard input and output: a pipe gets a stream header, a file the real lengths.
"$dsmplay" --wav - - < tiny.tav | cat > piped.wav
[ "$(u32at piped.wav 4)" = 4294967295 ] && [ "$(u32at piped.wav 40)" = 4294967295 ] ||
  fail "a piped WAV's lengths: $(u32at piped.wav 4) $(u32at piped.wav 40)"
[ "$(stat -c %s piped.wav)" = $((44 + 64 * 882 * 4)) ] || fail "piped WAV size"
cat tiny.tav | "$dsmplay" --wav - - > file.wav
check_wav file.wav 44100 2 16 $((64 * 882))
cmp -s <(tail -c +45 file.wav) <(tail -c +45 piped.wav) || fail "piped and filed sound differ"
: > appended.wav
"$dsmplay" --wav - tiny.tav >> appended.wav
cmp -s appended.wav piped.wav || fail "a WAV appended to an empty file is not the stream's"

# What --wav refuses, and what a failed or interrupted render leaves: the old file as it was.
expect_error 2 '--wav takes a file name ending in .wav, - for standard output or /dev/null, not "out.raw"' \
  --wav out.raw tiny.tav
expect_error 2 '--wav takes a file name ending in .wav, - for standard output or /dev/null, not "/dev/zero"' \
  --wav /dev/zero tiny.tav
"$dsmplay" --wav /dev/null tiny.tav > out.txt 2> err.txt || fail "--wav /dev/null: status $?"
[ ! -s out.txt ] && [ ! -s err.txt ] || fail "--wav /dev/null said: $(cat out.txt err.txt)"
expect_error 2 "--out renders one module; --render renders each of several" --wav x.wav tiny.tav tiny.tav
expect_error 2 "standard input (-) can be read only once" --info - -
set +e; "$dsmplay" --info tiny.tav - < wave.tav > out.txt 2> err.txt; got=$?; set -e
[ "$got" = 1 ] && grep -qx '==> tiny.tav <==' out.txt &&
  grep -q '^dsmplay: standard input: not a module of this format' err.txt ||
  fail "a bad module from standard input after a good file: status $got, $(cat err.txt)"
cp tiny.tav song.wav
expect_error 1 "dsmplay: song.wav: will not write the sound over the module it plays" \
  --wav song.wav song.wav
cmp -s tiny.tav song.wav || fail "the module was overwritten"
# A named target that is not a regular file is refused, the node left as it was; "-" writes
# into whatever standard output is.
ln -s /dev/full full.wav
mkfifo fifo.wav
expect_error 1 "dsmplay: cannot create full.wav: not a regular file" --wav full.wav tiny.tav
expect_error 1 "dsmplay: cannot create fifo.wav: not a regular file" --wav fifo.wav tiny.tav
[ -L full.wav ] && [ -c /dev/full ] && [ -p fifo.wav ] || fail "a node named as the WAV was replaced"
set +e; "$dsmplay" --wav - tiny.tav > /dev/full 2> err.txt; got=$?; set -e
[ "$got" = 1 ] && [ "$(cat err.txt)" = "dsmplay: standard output: No space left on device" ] ||
  fail "--wav - into a full output: status $got, $(cat err.txt)"
set +e; "$dsmplay" --info tiny.tav > /dev/full 2> err.txt; got=$?; set -e
[ "$got" = 1 ] && grep -qx "dsmplay: standard output: No space left on device" err.txt ||
  fail "--info into a full output: status $got, $(cat err.txt)"
# Job control on, so that the background render does not start with INT ignored.
set -m
for sig in INT TERM HUP; do
  echo old > old.wav
  "$dsmplay" --loop --seconds 100000 --wav old.wav tiny.tav 2> err.txt &
  pid=$!
  wait_catches "$pid" "$sig" "render stopped by $sig"
  wait_until 30 compgen -G '.old.wav.*' > /dev/null || fail "render stopped by $sig: no temporary after 30 s"
  kill -s "$sig" "$pid"
  wait_ended "$pid" 30 "render stopped by $sig"
  got=$status
  want=$((128 + $(kill -l "$sig")))
  [ "$got" = "$want" ] || fail "render stopped by $sig: status $got, not $want"
  [ "$(cat err.txt)" = "dsmplay: interrupted; old.wav was not written" ] ||
    fail "render stopped by $sig said: $(cat err.txt)"
  [ "$(cat old.wav)" = old ] || fail "render stopped by $sig harmed the old file"
  ! ls .old.wav.* 2>/dev/null || fail "render stopped by $sig left its temporary"
done

# Into a pipe whose reader has stopped reading: a signal still ends the render at once, with
# its message and status.
stalled() { [[ $(cat "/proc/$1/wchan" 2> /dev/null) == *pipe_write ]]; } # waiting for room in a pipe
for sig in INT TERM; do
  rm -f stalled
  mkfifo stalled
  sleep 600 < stalled &
  reader=$!
  "$dsmplay" --loop --seconds 100000 --wav - tiny.tav > stalled 2> err.txt &
  pid=$!
  wait_catches "$pid" "$sig" "a render into a stalled pipe"
  wait_until 30 stalled "$pid" || fail "a render into a stalled pipe: not stalled after 30 s"
  kill -s "$sig" "$pid"
  wait_ended "$pid" 5 "a render into a stalled pipe, $sig"
  got=$status
  end_job "$reader"
  want=$((128 + $(kill -l "$sig")))
  [ "$got" = "$want" ] || fail "a render into a stalled pipe, $sig: status $got, not $want"
  [ "$(cat err.txt)" = "dsmplay: interrupted; the WAV on standard output is cut short" ] ||
    fail "a render into a stalled pipe, $sig, said: $(cat err.txt)"
done

# Past the file-size limit: the render fails as on a full disk (message, status 1, the old
# file kept, no temporary left), not by SIGXFSZ.
echo old > limited.wav
set +e; (ulimit -f 8 && exec "$dsmplay" --loop --seconds 2 --wav limited.wav tiny.tav) > out.txt 2> err.txt; got=$?; set -e
[ "$got" = 1 ] && [ "$(cat err.txt)" = "dsmplay: limited.wav: File too large" ] ||
  fail "a render past the file-size limit: status $got, $(cat err.txt)"
[ "$(cat limited.wav)" = old ] || fail "a render past the file-size limit harmed the old file"
! ls .limited.wav.* 2>/dev/null || fail "a render past the file-size limit left its temporary"

# A reader that goes away: a message and status 1, not a silent death by SIGPIPE.
set +e; "$dsmplay" --loop --seconds 1000 --wav - tiny.tav 2> err.txt | head -c 1000 > /dev/null
got=${PIPESTATUS[0]}; set -e
[ "$got" = 1 ] && [ "$(cat err.txt)" = "dsmplay: standard output: Broken pipe" ] ||
  fail "a reader that went away: status $got, $(cat err.txt)"

# A song that never comes back to its start (position 1 jumps to itself) stops at the hour,
# with one line saying so; --seconds chooses the length.
{
  printf RIFF; le32 $((4 + 8 + 192 + 8 + 66 + 8 + 69)); printf DSMF
  printf SONG; le32 192
  printf 'loop'; zeros 24; zeros 8
  le16 2; le16 0; le16 2; le16 1
  bytes 64 32 1 125
  for _ in $(seq 16); do bytes 64; done
  bytes 0 1; zeros 126
  printf PATT; le32 66; le16 66; zeros 64
  printf PATT; le32 69; le16 69; bytes 16 11 1; zeros 64
} > loop.tav
"$dsmplay" --card 1 --rate 4000 --wav loop.wav loop.tav 2> err.txt || fail "the endless song did not render"
[ "$(cat err.txt)" = "dsmplay: loop.tav: the song never comes back to its start; rendered the first 60:00.0 (choose a length with --seconds)" ] ||
  fail "the endless song said: $(cat err.txt)"
check_wav loop.wav 4000 1 8 $((3600 * 4000))
"$dsmplay" --card 1 --rate 4000 --seconds 2 --wav loop.wav loop.tav 2> err.txt
[ ! -s err.txt ] || fail "an endless song with --seconds said: $(cat err.txt)"
check_wav loop.wav 4000 1 8 8000
grep -q "stops after 60 minutes" help.txt || fail "--help does not state the limit"

# Only regular files are read; a FIFO is never waited on.
mkdir folder.tav
mkfifo fifo.tav
expect_error 1 "dsmplay: folder.tav: cannot open the file: Is a directory (status 3)" --info folder.tav
expect_error 1 "dsmplay: fifo.tav: cannot open the file: not a regular file (status 3)" --info fifo.tav
expect_error 1 "dsmplay: fifo.tav: cannot open: not a regular file" --config fifo.tav tiny.tav
expect_error 1 "dsmplay: folder.tav: cannot open: Is a directory" --config folder.tav tiny.tav

# No sound device: one line with the reason and the way out, none of the sound system's own
# noise. (Where ALSA finds a device the tiny song simply plays.)
for driver in nosuchdriver alsa; do
  set +e; SDL_AUDIODRIVER=$driver "$dsmplay" --seconds 0.1 tiny.tav tiny.tav > out.txt 2> err.txt; got=$?; set -e
  [ "$got" = 0 ] && continue
  [ "$got" = 1 ] && [ "$(wc -l < err.txt)" = 1 ] && [ ! -s out.txt ] &&
    grep -q "^dsmplay: the Gravis Ultrasound does not start: no sound output (.*); render to a file with --wav OUT.wav, or play on the silent device with --card 0$" err.txt ||
    fail "no sound device ($driver): status $got, $(cat err.txt)"
done

# Describing and rendering never load the window's or the sound device's libraries.
! ldd "$dsmplay" | grep -qi sdl || fail "dsmplay links SDL"

echo "dsmplay runs: ok"
