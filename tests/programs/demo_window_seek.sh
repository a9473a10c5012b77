#!/usr/bin/env bash
# Moving through the run in the window. Paused, every seek lands on an exact retrace, so after
# each one the title names the scene and the time, and F12 saves exactly what a headless run
# shows at that retrace: Home the start, Page Down the first retrace of the next scene, the
# full stop the retrace after it, Right 10 s (700 retraces) on, Left back, Page Up the scene
# before. Playing, Right moves on too, and Esc still ends the run with the credits.
source "$(dirname "$0")/lib/common.sh" || exit 1
source "$(dirname "$0")/lib/demo_window.sh"

# Seconds that fall between retrace k - 1 and retrace k: a screenshot asked for then is
# taken at retrace k.
at() { awk -v k="$1" 'BEGIN { printf "%.6f", (k > 0 ? (k - 0.5) / 70 : 0) }'; }

# The first retrace of scenes 2 and 3: where a headless run's picture changes near the time
# its trace gives.
"$BIN_DIR"/demo --headless --trace --seconds 70 > /dev/null 2> trace.txt
first_retrace() {
  local ms k args=()
  ms=$(awk -v n="$1" '$1 == "scene" && $2 == n { print $3 }' trace.txt)
  k=$(( ms * 70 / 1000 ))
  for c in $(seq $((k - 2)) $((k + 2))); do args+=(--screenshot "$(at "$c"):near-$c.png"); done
  "$BIN_DIR"/demo --headless --seconds 70 "${args[@]}" > /dev/null
  for c in $(seq $((k - 1)) $((k + 2))); do
    cmp -s "near-$((c - 1)).png" "near-$c.png" || { echo "$c"; return; }
  done
  echo "no cut near scene $1 at $ms ms" >&2
  return 1
}
k2=$(first_retrace 2)
k3=$(first_retrace 3)
shots=()
for k in 0 "$k2" $((k2 + 1)) "$k3" $((k3 + 700)); do shots+=(--screenshot "$(at "$k"):want-$k.png"); done
"$BIN_DIR"/demo --headless --seconds 80 "${shots[@]}" > /dev/null

clock() { awk -v k="$1" 'BEGIN { s = int(k / 70); printf "%d:%02d", s / 60, s % 60 }'; }
saved=0
# Waits for the title, saves what is shown with F12 and compares it with retrace k's.
check() {
  local title=$1 k=$2
  wait_title "$title" > /dev/null
  saved=$((saved + 1))
  local file
  file=$(printf 'demo-%03d.png' "$saved")
  xdotool key --window "$window" F12
  wait_screenshot "$file"
  cmp -s "$file" "want-$k.png" || fail "at '$title': the window does not show retrace $k"
}

"$BIN_DIR"/demo > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:[0-9][0-9]")
xdotool key --window "$window" p
wait_title "demo - 1/6 - 0:[0-9][0-9] \\(paused\\)" > /dev/null
xdotool key --window "$window" Home
check "demo - 1/6 - 0:00 \\(paused\\)" 0
xdotool key --window "$window" Next
check "demo - 2/6 - $(clock "$k2") \\(paused\\)" "$k2"
xdotool key --window "$window" period
check "demo - 2/6 - $(clock $((k2 + 1))) \\(paused\\)" $((k2 + 1))
xdotool key --window "$window" Next
check "demo - 3/6 - $(clock "$k3") \\(paused\\)" "$k3"
xdotool key --window "$window" Right
check "demo - 3/6 - $(clock $((k3 + 700))) \\(paused\\)" $((k3 + 700))
xdotool key --window "$window" Left
check "demo - 3/6 - $(clock "$k3") \\(paused\\)" "$k3"
xdotool key --window "$window" Prior
check "demo - 2/6 - $(clock "$k2") \\(paused\\)" "$k2"

# Playing: Right goes 10 s on from wherever the run stands, and the run goes on from there.
xdotool key --window "$window" p
wait_title "demo - 2/6 - 0:3[0-9]" > /dev/null
xdotool key --window "$window" Right
wait_title "demo - 2/6 - 0:4[0-9]" > /dev/null
press_escape "$window" "Esc after seeks"
[ "$status" -eq 0 ] || fail "Esc after seeks: status $status: $(cat err.txt)"
grep -q "Nuha-Kalle" out.txt || fail "Esc after seeks: no credits"
echo ok
