#!/usr/bin/env bash
# A machine without a sound device: SOUND.CFG names a Sound Blaster that cannot open its
# output, and demo --silent still shows the run in its window, ends it normally (--seconds)
# with the credits and status 0.
set -euo pipefail
source "$SOURCE_DIR/tests/programs/lib/demo_window.sh"
printf '\001\000\040\002\007\001\200\076' > SOUND.CFG

set +e
SDL_AUDIODRIVER=no-such-driver "$BIN_DIR"/demo --silent --seconds 2 > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 0 ] || { echo "--silent without a sound device: status $status"; cat err.txt; exit 1; }
grep -q "Nuha-Kalle" out.txt || { echo "--silent without a sound device: no credits"; exit 1; }
! grep -q '^demo:' err.txt || { echo "--silent without a sound device said:"; cat err.txt; exit 1; }

# Without --silent the same machine refuses, naming the way on.
set +e
SDL_AUDIODRIVER=no-such-driver "$BIN_DIR"/demo --seconds 2 > out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q 'demo --silent' err.txt ||
  { echo "without --silent: status $status"; cat err.txt; exit 1; }
echo ok
