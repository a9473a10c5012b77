#!/usr/bin/env bash
# Signals that end setuppi, with keys piped in and in a real terminal (tmux): the terminal is
# given back as it was, no temporary file is left, SOUND.CFG is whole, and the exit status is
# 128 + the signal's number.
source "$(dirname "$0")/lib/common.sh" || exit 1
set -m # background jobs keep SIGINT and SIGQUIT, as a person's would

source "$(dirname "$0")/lib/setuppi.sh" setuppi-signals
PRELOAD="$BIN_DIR/raise_in_fsync.so"

DEFAULTS="01 00 20 02 07 01 80 3e"
declare -A NUMBER=([INT]=2 [QUIT]=3 [HUP]=1 [TERM]=15)

# ---- keys piped in --------------------------------------------------------------------------
# Waiting for a key in a sub-menu: the run ends as an abort would, with 128 + the signal.
for sig in INT TERM HUP QUIT; do
  d="$work/wait-$sig"
  mkdir "$d"
  mkfifo "$d/keys"
  (cd "$d" && exec "$SETUPPI" <keys >out 2>err) &
  pid=$!
  exec 3>"$d/keys"
  printf '\r' >&3 # into the card menu
  wait_catches "$pid" "$sig" "piped, SIG$sig"
  wait_until 30 input_read "$d/keys" || fail "piped, SIG$sig: the key was not read"
  kill -"$sig" "$pid"
  wait_ended "$pid" 30 "piped, SIG$sig"
  rc=$status
  exec 3>&-
  rm "$d/keys"
  [ "$rc" -eq $((128 + NUMBER[$sig])) ] || fail "piped, SIG$sig: status $rc"
  [ "$(cat "$d/out")" = "teit Abortitn." ] || fail "piped, SIG$sig: said '$(cat "$d/out")'"
  only "$d" err out
done

# In the middle of a save: the save is finished first, so SOUND.CFG is whole and nothing
# else is left; the message tells the file was saved and the status tells the signal.
for sig in INT TERM HUP QUIT; do
  d="$work/save-$sig"
  mkdir "$d"
  rc=0
  out="$(cd "$d" && printf '\e[B\r' |
    RAISE_IN_FSYNC="${NUMBER[$sig]}" LD_PRELOAD="$PRELOAD" ASAN_OPTIONS=verify_asan_link_order=0 \
      "$SETUPPI" 2>/dev/null)" || rc=$?
  [ "$rc" -eq $((128 + NUMBER[$sig])) ] || fail "save, SIG$sig: status $rc"
  [ "$out" = "Setuppi Savetetu." ] || fail "save, SIG$sig: said '$out'"
  [ "$(hexbytes "$d/SOUND.CFG")" = "$DEFAULTS" ] || fail "save, SIG$sig: SOUND.CFG"
  only "$d" SOUND.CFG
done

# ---- a real terminal ------------------------------------------------------------------------
tmux_or_skip

# Ctrl+C and Ctrl+\ typed, TERM and HUP sent, while a sub-menu waits: the terminal's modes are
# as before, the alternate screen is left, the abort message stands at the top.
for sig in INT QUIT TERM HUP; do
  d="$work/term-$sig"
  mkdir "$d"
  T new-session -d -s "$sig" -x 80 -y 25 \
    "cd '$d' && stty -g >before && '$SETUPPI' 2>err; echo EXIT=\$?; stty -g >after; sleep 600"
  open_card_menu "$sig"
  case "$sig" in
  INT) T send-keys -t "$sig" C-c ;;
  QUIT) T send-keys -t "$sig" 'C-\' ;;
  *) kill -"$sig" "$(pgrep -P "$(T display -p -t "$sig" '#{pane_pid}')" setuppi)" ;;
  esac
  wait_for "$sig" "EXIT=$((128 + NUMBER[$sig]))"
  [ "$(screen_of "$sig" | head -1)" = "teit Abortitn." ] || fail "SIG$sig: $(screen_of "$sig")"
  [ "$(T display -p -t "$sig" '#{alternate_on}')" = 0 ] || fail "SIG$sig: alternate screen"
  wait_until 30 test -s "$d/after" || fail "SIG$sig: the shell did not save the terminal's modes"
  cmp -s "$d/before" "$d/after" || fail "SIG$sig: terminal modes $(cat "$d/before") became $(cat "$d/after")"
  grep -q "signal ${NUMBER[$sig]}" "$d/err" || fail "SIG$sig: $(cat "$d/err")"
  only "$d" after before err
done

echo "setuppi signals: all checks passed"
