#!/usr/bin/env bash
# A machine without a sound device: SOUND.CFG names a Sound Blaster that cannot open its
# output, and demo --silent still shows the run in its window, ends it normally (--seconds)
# with the credits and status 0.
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
echo ok
