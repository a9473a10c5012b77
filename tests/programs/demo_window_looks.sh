#!/usr/bin/env bash
# Shift+F12 saves the picture as the window shows it, at the window's size, beside F12's
# 320x200 one; F9 cycles the scalings, and the crt look keeps the picture's mean level within
# 10% of sharp's, in a 960x720 window and in full screen.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/demo_window.sh"

size() { file "$1" | sed -n 's/.*PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }
level() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt gray - | od -An -tu1 -v | awk '{ for (i = 1; i <= NF; i++) s += $i; n += NF } END { print s / n }'; }
shot() { # number, what: Shift+F12, waits for demo-shown-NUMBER.png; prints its name
  local file line
  file=$(printf 'demo-shown-%03d.png' "$1")
  shift
  xdotool key --window "$window" shift+F12
  line="demo: screenshot as shown ([0-9]*x[0-9]*) saved as $(pwd -P)/$file"
  wait_until 30 grep -qx "$line" err.txt || fail "$1: no $file: $(cat err.txt)"
  echo "$file"
}
near() { # what, level, level
  awk -v a="$2" -v b="$3" 'BEGIN { exit !(a > 0.9 * b && a < 1.1 * b) }' || fail "$1: level $2, sharp's $3"
}

"$BIN_DIR"/demo --scaling crt --start 40 > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 2/6 - 0:4[0-9]")
xdotool key --window "$window" p
wait_title "demo - 2/6 - 0:4[0-9] \\(paused\\)" > /dev/null
crt=$(shot 1 "crt")
xdotool key --window "$window" F12
wait_screenshot demo-001.png
[ "$(size demo-001.png)" = 320x200 ] || fail "F12: $(size demo-001.png)"
xdotool key --window "$window" F9 # crt to sharp
sharp=$(shot 2 "sharp")
[ "$(size "$crt")" = 960x720 ] || fail "crt: $(size "$crt")"
[ "$(size "$sharp")" = 960x720 ] || fail "sharp: $(size "$sharp")"
! cmp -s "$crt" "$sharp" || fail "crt looks as sharp does"
near "crt in the window" "$(level "$crt")" "$(level "$sharp")"

xdotool key --window "$window" F11
sharp_full=$(shot 3 "sharp in full screen")
for _ in 1 2 3; do xdotool key --window "$window" F9; done # integer, nearest, crt
crt_full=$(shot 4 "crt in full screen")
[ "$(size "$crt_full")" = 1024x768 ] || fail "crt in full screen: $(size "$crt_full")"
near "crt in full screen" "$(level "$crt_full")" "$(level "$sharp_full")"
! cmp -s "$crt_full" "$sharp_full" || fail "crt in full screen looks as sharp does"
press_escape "$window" "Esc"
[ "$status" -eq 0 ] || fail "Esc: status $status"
echo ok
