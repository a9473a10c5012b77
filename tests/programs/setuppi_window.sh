#!/usr/bin/env bash
# setuppi --window on a virtual display with a window manager (openbox): its screens as the
# terminal shows them, read back from the X server cell by cell, the keys that choose the
# Gravis Ultrasound and save, closing the window as Esc, and the launcher's `tav setup`
# without a terminal opening the window.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/setuppi.sh" setuppi-window || exit 1
export LSAN_OPTIONS="suppressions=$SOURCE_DIR/tests/programs/x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
CHECK="$BIN_DIR/text_screen_check"
[ -x "$CHECK" ] || fail "no text_screen_check at $CHECK"
tmux_or_skip
start_display 1600x1200x24
openbox > /dev/null 2>&1 &
wait_until 30 eval 'xdotool get_num_desktops > /dev/null 2>&1' || fail "openbox did not start"

# The window of the program started last ($setup, whose id the window names in _NET_WM_PID: a
# window of one that ended may linger a moment), of the class tav, titled "Sound setup" (in
# _NET_WM_NAME: WM_NAME is in UTF-8, which xdotool does not read).
titled() {
  local w
  for w in $(xdotool search --class '^tav$' 2> /dev/null); do
    [ "$(xprop -id "$w" _NET_WM_PID 2> /dev/null)" = "_NET_WM_PID(CARDINAL) = $setup" ] &&
      [ "$(xprop -id "$w" _NET_WM_NAME 2> /dev/null)" = '_NET_WM_NAME(UTF8_STRING) = "Sound setup"' ] &&
      id=$w && return 0
  done
  return 1
}
wait_window() { # what
  local id
  wait_until 30 titled || fail "$1: no window titled 'Sound setup'; it said: $(cat err.txt)"
  echo "$id"
}
# Waits until the window shows what the terminal session shows, cell by cell.
same_screen() { # window, session, what
  screen_of "$2" > term.txt
  wait_until 20 eval "'$CHECK' $1 term.txt > check.txt" ||
    fail "$3: the window differs from the terminal: $(grep differs check.txt | head -n 5)"
}

cd "$work"
mkdir window terminal closed launched
cd window
"$SETUPPI" --window > out.txt 2> err.txt &
setup=$!
window=$(wait_window "setuppi --window")
# SDL may give the window its icon only once it is shown.
has_icon() { xprop -id "$1" _NET_WM_ICON | grep -q "Icon (64 x 64)"; }
wait_until 30 has_icon "$window" || fail "the window has no icon: $(xprop -id "$window" _NET_WM_ICON | head -n 1)"
# At 1280 pixels across each glyph pixel is a whole block of the window's. X reads back only
# what is on the screen, and where the window manager placed the smaller window the larger may
# reach past its edge: the window goes to the corner first.
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1280 960
T new-session -d -s term -x 80 -y 25 -c "$work/terminal" "$SETUPPI"

wait_for term "PääValiko"
same_screen "$window" term "the main menu"
# The attributes as read back: the title bar white on red, the bar blue on light grey, the
# bottom line green on magenta.
[ "$(sed -n 1p check.txt)" = "$(printf '4F%.0s' $(seq 80))" ] || fail "the title bar: $(sed -n 1p check.txt)"
sed -n 12p check.txt | grep -q "1F\(7[1.]\)\{21\}1F" || fail "the main menu's bar: $(sed -n 12p check.txt)"
sed -n 25p check.txt | grep -q "^5\..*0E" || fail "the bottom line: $(sed -n 25p check.txt)"

xdotool key --window "$window" Return
T send-keys -t term Enter
wait_for term "Valitse Kortsusi"
same_screen "$window" term "the card menu"

# The Gravis Ultrasound (four down from the Sound Blaster), its port, IRQ and DMA as they
# stand (no rate menu for it), then Seivaa&Poistu.
for key in Down Down Down Down Return Return Return Return; do
  xdotool key --window "$window" "$key"
done
# The last key pressed only: the window is gone before a release could reach it.
xdotool keydown --window "$window" Return
wait_ended "$setup" 30 "the window's keys"
[ "$status" = 0 ] || fail "setuppi --window ended with $status: $(cat err.txt)"
grep -qx "Setuppi Savetetu." out.txt || fail "setuppi --window said: $(cat out.txt err.txt)"
[ "$(hexbytes SOUND.CFG)" = "05 00 20 02 07 01 80 3e" ] || fail "SOUND.CFG holds $(hexbytes SOUND.CFG)"

# Closing the window backs out of the menus as Esc does: nothing is saved.
cd "$work/closed"
"$SETUPPI" --window > out.txt 2> err.txt &
setup=$!
window=$(wait_window "a window to close")
xdotool key --window "$window" Return # into the card menu
xdotool windowactivate --sync "$window" key alt+F4 # openbox closes the window
wait_ended "$setup" 30 "closing the window"
[ "$status" = 0 ] && grep -qx "teit Abortitn." out.txt ||
  fail "closing the window: status $status: $(cat out.txt err.txt)"
[ ! -e SOUND.CFG ] || fail "closing the window saved SOUND.CFG"

# The launcher without a terminal: `tav setup` opens the window (an installed layout, the
# programs linked in).
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/lib/tav" "$prefix/share/tav/data"
cp "$SOURCE_DIR/dist/tav" "$prefix/bin/tav"
ln -s "$SETUPPI" "$prefix/lib/tav/setuppi"
ln -s "$BIN_DIR/demo" "$prefix/lib/tav/demo"
cd "$work/launched"
XDG_CONFIG_HOME=$work/launched "$prefix/bin/tav" setup < /dev/null > out.txt 2> err.txt &
setup=$!
window=$(wait_window "tav setup without a terminal")
xdotool key --window "$window" Down
xdotool keydown --window "$window" Return
wait_ended "$setup" 30 "tav setup's window"
[ "$status" = 0 ] && [ "$(hexbytes tav/SOUND.CFG)" = "01 00 20 02 07 01 80 3e" ] ||
  fail "tav setup without a terminal: status $status: $(cat out.txt err.txt)"
