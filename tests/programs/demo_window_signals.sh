#!/usr/bin/env bash
# Signals end the demo in its window as headless: INT, TERM and HUP interrupt the run, which
# gives back what it took and ends with 128 + the signal, without credits.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/demo_window.sh"

set -m # INT reaches a background job only under job control
for sig in INT TERM HUP; do
  "$BIN_DIR"/demo > out.txt 2> err.txt &
  demo=$!
  wait_title "demo - 1/6 - 0:[0-9][0-9]" > /dev/null
  wait_catches "$demo" "$sig" "SIG$sig"
  kill -s "$sig" "$demo"
  wait_ended "$demo" 30 "SIG$sig"
  want=$((128 + $(kill -l "$sig")))
  [ "$status" -eq "$want" ] || fail "SIG$sig in the window: status $status, not $want: $(cat err.txt)"
  [ ! -s out.txt ] || fail "SIG$sig in the window: credits printed"
done
echo ok
