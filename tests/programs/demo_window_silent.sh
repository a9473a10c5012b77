#!/usr/bin/env bash
# A machine without a sound device: SOUND.CFG names a Sound Blaster that cannot open its
# output, and demo --silent still shows the run in its window, ends it normally (--seconds)
# with the credits and status 0. Started as from a desktop's menu (the launcher without a
# terminal, which asks for TAV_NO_SOUND=silent), the run goes on without sound and says so in
# the window's title and a desktop notification.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/demo_window.sh"
printf '\001\000\040\002\007\001\200\076' > SOUND.CFG

set +e
SDL_AUDIODRIVER=no-such-driver "$BIN_DIR"/demo --silent --seconds 2 > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 0 ] || fail "--silent without a sound device: status $status: $(cat err.txt)"
grep -q "Nuha-Kalle" out.txt || fail "--silent without a sound device: no credits"
! grep -q '^demo:' err.txt || fail "--silent without a sound device said:: $(cat err.txt)"

# Without --silent the same machine refuses, naming the way on.
set +e
SDL_AUDIODRIVER=no-such-driver "$BIN_DIR"/demo --seconds 2 > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q 'demo --silent' err.txt ||
  fail "without --silent: status $status: $(cat err.txt)"

# The launcher without a terminal (an installed layout, the programs linked in), with a
# notify-send of the test's own that notes what it is asked to show.
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/lib/tav" "$prefix/share/tav/data" "$work/config/tav" "$work/tools"
cp "$SOURCE_DIR/dist/tav" "$prefix/bin/tav"
ln -s "$BIN_DIR/demo" "$prefix/lib/tav/demo"
ln -s "$BIN_DIR/setuppi" "$prefix/lib/tav/setuppi"
cp ./*.tav "$prefix/share/tav/data/"
cp SOUND.CFG "$work/config/tav/"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/notified.txt"\n' "$work" > "$work/tools/notify-send"
chmod +x "$work/tools/notify-send"
PATH=$work/tools:$PATH SDL_AUDIODRIVER=no-such-driver XDG_CONFIG_HOME=$work/config \
  "$prefix/bin/tav" --seconds 5 < /dev/null > out.txt 2> err.txt &
demo=$!
wait_title "demo - 1/6 - 0:0[0-9] - no sound: .*" > /dev/null
wait_until 30 grep -q "TAV plays without sound" "$work/notified.txt" ||
  fail "no notification: $(cat "$work/notified.txt" 2>&1)"
grep -q "tav setup" "$work/notified.txt" || fail "the notification: $(cat "$work/notified.txt")"
wait_ended "$demo" 60 "the silent run from the menu"
[ "$status" -eq 0 ] && grep -q "Nuha-Kalle" out.txt ||
  fail "the silent run from the menu: status $status: $(cat err.txt)"
grep -q "^tav: the sound card's output cannot open (.*); playing without sound" err.txt ||
  fail "the silent run from the menu said: $(cat err.txt)"

# The desktop entry itself, launched as a menu does (gio launch): the window shows, silent.
desktop=$(ls "$BIN_DIR"/../dist/*.desktop)
rm -f "$work/notified.txt"
PATH=$prefix/bin:$work/tools:$PATH SDL_AUDIODRIVER=no-such-driver XDG_CONFIG_HOME=$work/config \
  gio launch "$desktop" < /dev/null > out.txt 2> err.txt || fail "gio launch: $(cat err.txt)"
window=$(wait_title "demo - 1/6 - 0:[0-9][0-9] - no sound: .*")
# Not a job of this test's: ended by its id, which the window names, when the test ends.
launched=$(xprop -id "$window" _NET_WM_PID | sed -n 's/.* = \([0-9]*\)$/\1/p')
[ -n "$launched" ] || fail "the launched window names no process"
exit_steps+=("kill -TERM $launched 2> /dev/null")
wait_until 30 grep -q "TAV plays without sound" "$work/notified.txt" ||
  fail "gio launch: no notification"
echo ok
