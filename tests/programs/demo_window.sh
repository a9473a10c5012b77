#!/usr/bin/env bash
# The demo's window under a virtual display: it appears with the first picture, its title
# names the scene and the time, and the host keys do what they say: P pauses, F12 saves a
# screenshot beside the others without touching them, Esc ends the run as closing the window
# does. The desktop knows the window as the program's own: its WM_CLASS is the desktop entry's
# StartupWMClass, and it carries the icon.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/demo_window.sh"

"$BIN_DIR"/demo > out.txt 2> err.txt &
demo=$!

window=$(wait_title "demo - 1/6 - 0:[0-9][0-9]")
[ "$(xprop -id "$window" WM_CLASS)" = 'WM_CLASS(STRING) = "tav", "tav"' ] ||
  fail "the window's class: $(xprop -id "$window" WM_CLASS)"
grep -qx "StartupWMClass=tav" "$SOURCE_DIR/dist/tav.desktop.in" || fail "the desktop entry names another class"
# SDL may give the window its icon only once it is shown.
has_icon() { xprop -id "$1" _NET_WM_ICON | grep -q "Icon (64 x 64)"; }
wait_until 30 has_icon "$window" || fail "the window has no icon: $(xprop -id "$window" _NET_WM_ICON | head -n 1)"

echo keep > demo-001.png
xdotool key --window "$window" p
wait_title "demo - 1/6 - 0:[0-9][0-9] \\(paused\\)" > /dev/null
xdotool key --window "$window" F12
wait_screenshot demo-002.png
[ "$(cat demo-001.png)" = keep ] || fail "F12 wrote over a file"
# A PNG of 320 x 200: the width and height stand at bytes 16 to 23.
[ "$(od -An -tx1 -j16 -N8 demo-002.png | tr -d ' \n')" = "00000140000000c8" ] ||
  fail "screenshot size: $(od -An -tx1 -N24 demo-002.png)"

xdotool key --window "$window" p
wait_title "demo - 1/6 - 0:[0-9][0-9]" > /dev/null
press_escape "$window" "Esc"
[ "$status" -eq 0 ] || fail "Esc: status $status: $(cat err.txt)"
grep -q "Nuha-Kalle" out.txt || fail "Esc: no credits"

# Under the launcher (an installed layout, the programs linked in), F12 saves into the user's
# pictures folder and the title says so for a moment.
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/lib/tav" "$prefix/share/tav/data" "$work/home/.config" "$work/home/Kuvat"
cp "$SOURCE_DIR/dist/tav" "$prefix/bin/tav"
ln -s "$BIN_DIR/demo" "$prefix/lib/tav/demo"
ln -s "$BIN_DIR/setuppi" "$prefix/lib/tav/setuppi"
cp ./*.tav "$prefix/share/tav/data/"
echo 'XDG_PICTURES_DIR="$HOME/Kuvat"' > "$work/home/.config/user-dirs.dirs"
mkdir -p "$work/home/.config/tav"
cp SOUND.CFG "$work/home/.config/tav/"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config "$prefix/bin/tav" < /dev/null > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:[0-9][0-9]")
xdotool key --window "$window" F12
wait_title "demo - 1/6 - 0:[0-9][0-9] - saved $work/home/Kuvat/demo-001.png" > /dev/null
[ -s "$work/home/Kuvat/demo-001.png" ] || fail "F12 under tav saved no picture in the pictures folder"
press_escape "$window" "Esc under tav"
echo ok
