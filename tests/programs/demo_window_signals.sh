#!/usr/bin/env bash
# Signals end the demo in its window as headless: INT, TERM and HUP interrupt the run, which
# gives back what it took and ends with 128 + the signal, without credits.
set -euo pipefail
source "$SOURCE_DIR/tests/programs/lib/demo_window.sh"

set -m # INT reaches a background job only under job control
for sig in INT TERM HUP; do
  "$BIN_DIR"/demo > out.txt 2> err.txt &
  demo=$!
  wait_title "demo - 1/6 - 0:[0-9][0-9]" > /dev/null || { echo "SIG$sig: the window never appeared"; exit 1; }
  kill -s "$sig" "$demo"
  set +e
  wait "$demo"
  status=$?
  set -e
  demo=""
  want=$((128 + $(kill -l "$sig")))
  [ "$status" -eq "$want" ] || { echo "SIG$sig in the window: status $status, not $want"; cat err.txt; exit 1; }
  [ ! -s out.txt ] || { echo "SIG$sig in the window: credits printed"; exit 1; }
done
echo ok
