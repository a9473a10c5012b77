#!/usr/bin/env bash
# Signals that end setuppi, with keys piped in and in a real terminal (tmux): the terminal is
# given back as it was, no temporary file is left, SOUND.CFG is whole, and the exit status is
# 128 + the signal's number.
set -euo pipefail
set -m # background jobs keep SIGINT and SIGQUIT, as a person's would

source "$SOURCE_DIR/tests/programs/lib/setuppi.sh" setuppi-signals
PRELOAD="$BIN_DIR/raise_in_fsync.so"

# Whether the process has a handler for the signal (its SigCgt mask in /proc).
catches() { # pid, signal number
  local mask
  mask="$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null)" || return 1
  [ -n "$mask" ] && (((16#$mask >> ($2 - 1)) & 1))
}

DEFAULTS="01 00 20 02 07 01 80 3e"
declare -A NUMBER=([INT]=2 [QUIT]=3 [HUP]=1 [TERM]=15)

# ---- keys piped in --------------------------------------------------------------------------
# Waiting for a key in a sub-menu: the run ends as an abort would, with 128 + the signal.
for sig in INT TERM HUP QUIT; do
  d="$WORK/wait-$sig"
  mkdir "$d"
  mkfifo "$d/keys"
  (cd "$d" && exec "$SETUPPI" <keys >out 2>err) &
  pid=$!
  exec 3>"$d/keys"
  printf '\r' >&3 # into the card menu
  for i in $(seq 1 100); do
    catches "$pid" "${NUMBER[$sig]}" && break
    sleep 0.1
  done
  kill -"$sig" "$pid"
  rc=0
  wait "$pid" || rc=$?
  exec 3>&-
  rm "$d/keys"
  [ "$rc" -eq $((128 + NUMBER[$sig])) ] || fail "piped, SIG$sig: status $rc"
  [ "$(cat "$d/out")" = "teit Abortitn." ] || fail "piped, SIG$sig: said '$(cat "$d/out")'"
  only "$d" err out
done

# In the middle of a save: the save is finished first, so SOUND.CFG is whole and nothing
# else is left; the message tells the file was saved and the status tells the signal.
for sig in INT TERM HUP QUIT; do
  d="$WORK/save-$sig"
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
  d="$WORK/term-$sig"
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
  for i in $(seq 1 50); do [ -s "$d/after" ] && break; sleep 0.1; done
  cmp -s "$d/before" "$d/after" || fail "SIG$sig: terminal modes $(cat "$d/before") became $(cat "$d/after")"
  grep -q "signal ${NUMBER[$sig]}" "$d/err" || fail "SIG$sig: $(cat "$d/err")"
  only "$d" after before err
done

echo "setuppi signals: all checks passed"
