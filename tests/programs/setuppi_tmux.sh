#!/usr/bin/env bash
# setuppi as a person uses it: in a real terminal (a detached tmux session), with keys sent to
# it and the screen read back; then with keys piped into it, and with a SOUND.CFG that cannot
# be replaced.
source "$(dirname "$0")/lib/common.sh" || exit 1

source "$(dirname "$0")/lib/setuppi.sh" setuppi-test

DEFAULTS="01 00 20 02 07 01 80 3e"

# ---- keys piped into standard input -----------------------------------------------------------
piped() { # folder, input bytes (printf format)[, status]; prints the output, fails on another status
  local dir="$1" keys="$2" want="${3:-0}" out rc=0
  out="$(cd "$dir" && printf "$keys" | timeout 20 "$SETUPPI")" || rc=$?
  [ "$rc" -eq "$want" ] || fail "piped '$keys': exit status $rc, not $want"
  printf '%s' "$out"
}

d="$work/piped"
mkdir -p "$d"
[ "$(piped "$d" '\e[B\r')" = "Setuppi Savetetu." ] || fail "Down Enter: message"
[ "$(hexbytes "$d/SOUND.CFG")" = "$DEFAULTS" ] || fail "Down Enter: bytes $(hexbytes "$d/SOUND.CFG")"

# Sound Blaster Pro at 44100 Hz through ESC O arrows and LF: stored as 22050.
[ "$(piped "$d" '\n\eOB\eOB\n\n\n\n\eOB\eOB\eOB\eOB\eOB\n\n')" = "Setuppi Savetetu." ] ||
  fail "SB Pro: message"
[ "$(hexbytes "$d/SOUND.CFG")" = "03 00 20 02 07 01 22 56" ] || fail "SB Pro: bytes"

# A lone Esc, and the end of input, abort and leave the file alone.
[ "$(piped "$d" '\e')" = "teit Abortitn." ] || fail "lone Esc"
[ "$(piped "$d" '\r\e[B')" = "teit Abortitn." ] || fail "end of input"
[ "$(hexbytes "$d/SOUND.CFG")" = "03 00 20 02 07 01 22 56" ] || fail "abort changed SOUND.CFG"

# A SOUND.CFG that cannot be replaced (a directory): the failure message, status 1, nothing
# changed and nothing left behind.
f="$work/fails"
mkdir -p "$f/SOUND.CFG"
touch "$f/SOUND.CFG/keep"
[ "$(piped "$f" '\e[B\r' 1)" = "Vittu On Paska Kovalevy Sulla" ] || fail "failed save: message"
[ -f "$f/SOUND.CFG/keep" ] || fail "failed save: SOUND.CFG changed"
[ "$(ls -A "$f")" = "SOUND.CFG" ] || fail "failed save left files: $(ls -A "$f")"

# Arguments.
"$SETUPPI" --help | grep -q "SOUND.CFG" || fail "--help"
rc=0
"$SETUPPI" --bogus >/dev/null 2>"$work/err" || rc=$?
[ "$rc" -eq 2 ] && grep -q "bogus" "$work/err" || fail "bad argument: status $rc"

# ---- a real terminal ------------------------------------------------------------------------------
tmux_or_skip

# Starts setuppi in a new session of the given size in folder dir (made if missing); the pane
# stays open after it ends and shows its exit status.
# Settings after the size (NAME=value) go into setuppi's environment.
start() {
  local session="$1" dir="$2" size="$3"
  shift 3
  mkdir -p "$dir"
  T new-session -d -s "$session" -x "${size%x*}" -y "${size#*x}" \
    "cd '$dir' && env LC_ALL=C.UTF-8 $* '$SETUPPI' 2>'$dir/stderr'; echo EXIT=\$?; sleep 600"
}

t="$work/term"
start main "$t" 80x25
wait_for main "TAV ääänisetuppi ohojelma-dwdwed-m"
screen="$(screen_of main)"
grep -qF "╔═════" <<<"$screen" || fail "title bar frame"
grep -qF "Pimpeli PimPom Pax pililiil moothiip" <<<"$screen" || fail "bottom line"
grep -qF "▓▓▓▓┌───── PääValiko ─────┐▓▓▓▓" <<<"$screen" || fail "main menu frame"
grep -qF "│  Valihe ÄäniKortsu  │" <<<"$screen" || fail "main menu item"
# n copies of a character (the desktop's shade unless given).
shade() {
  local n="$1" c="${2:-▓}" out=""
  while [ "$n" -gt 0 ]; do
    out+="$c"
    n=$((n - 1))
  done
  printf '%s' "$out"
}
# Row 12: columns 0-27 desktop, the box in 28-50, desktop again in 51-79.
[ "$(sed -n 13p <<<"$screen")" = "$(shade 28)│    Seivaa&Poistu    │$(shade 29)" ] ||
  fail "second item: $(sed -n 13p <<<"$screen")"
[ "$(T display -p -t main '#{cursor_x},#{cursor_y}')" = "0,0" ] || fail "cursor not at top left"

# Into the card menu and back out with Esc, then Down and Enter save the defaults.
open_card_menu main
grep -qF "│  Gravis Ultrasound    │" <<<"$(screen_of main)" || fail "card menu items"
T send-keys -t main Escape
wait_until 20 eval '! shows main "Valitse Kortsusi"' || fail "Esc did not close the card menu"
wait_for main "PääValiko"
T send-keys -t main Down Enter
wait_for main "EXIT=0"
[ "$(screen_of main | head -2)" = $'Setuppi Savetetu.\nEXIT=0' ] || fail "save message: $(screen_of main)"
[ "$(hexbytes "$t/SOUND.CFG")" = "$DEFAULTS" ] || fail "terminal save: bytes"

# Ctrl+C gives the terminal back with the abort message and status 130; the file stays.
T kill-session -t main
start intr "$t" 100x30
open_card_menu intr
T send-keys -t intr C-c
wait_for intr "EXIT=130"
[ "$(screen_of intr | head -2)" = $'teit Abortitn.\nEXIT=130' ] || fail "Ctrl+C: $(screen_of intr)"
[ "$(hexbytes "$t/SOUND.CFG")" = "$DEFAULTS" ] || fail "Ctrl+C changed SOUND.CFG"

# A terminal smaller than 80 x 24: a message, status 1, SOUND.CFG untouched.
for size in 70x20 79x24 80x23; do
  s="$work/small-$size"
  start "small-$size" "$s" "$size"
  wait_for "small-$size" "EXIT=1"
  grep -q "80 columns by 24 rows" "$s/stderr" || fail "$size: $(cat "$s/stderr")"
  [ ! -e "$s/SOUND.CFG" ] || fail "$size: SOUND.CFG written"
done

# 80 x 24, the size most terminals open with: one row of the desktop's shade is left out,
# and the title bar, the bottom line and the tallest menu all show.
d="$work/rows24"
start rows24 "$d" 80x24
open_port_menu rows24
screen="$(screen_of rows24)"
[ "$(wc -l <<<"$screen")" -eq 24 ] || fail "80x24: $(wc -l <<<"$screen") rows"
grep -qF "╔═════" <<<"$(sed -n 1p <<<"$screen")" || fail "80x24: title bar"
grep -qF "TAV ääänisetuppi" <<<"$(sed -n 2p <<<"$screen")" || fail "80x24: title"
grep -qF "┌── valihe I/O Port ──┐" <<<"$(sed -n 8p <<<"$screen")" || fail "80x24: menu top"
grep -qF "└│         280         │┘" <<<"$(sed -n 16p <<<"$screen")" || fail "80x24: last item"
grep -qF "└─────────────────────┘" <<<"$(sed -n 17p <<<"$screen")" || fail "80x24: menu bottom"
[ "$(sed -n 23p <<<"$screen")" = "$(shade 80)" ] || fail "80x24: shade row"
grep -qF "Pimpeli PimPom Pax pililiil moothiip" <<<"$(sed -n 24p <<<"$screen")" ||
  fail "80x24: bottom line: $(sed -n 24p <<<"$screen")"
T send-keys -t rows24 Escape Escape
wait_for rows24 "EXIT=0"

# Made too small while a menu is open: the message until it is large enough again, keys
# meanwhile ignored; then the menu is back and the run goes on where it was.
d="$work/resized"
start resized "$d" 80x25
open_port_menu resized
T resize-window -t resized -x 70 -y 20
wait_for resized "80 columns by 24 rows (it is 70x20)"
T resize-window -t resized -x 75 -y 22
wait_for resized "80 columns by 24 rows (it is 75x22)"
screen_of resized | grep -qF "valihe I/O Port" && fail "resized: the menu is still drawn"
T send-keys -t resized Down Down
wait_until 20 input_read "$(T display -p -t resized '#{pane_tty}')" || fail "resized: the keys were not read"
T resize-window -t resized -x 80 -y 24
wait_for resized "valihe I/O Port"
screen_of resized | grep -qF "80 columns by 24 rows" && fail "resized: the message stayed"
T send-keys -t resized Down Enter Enter Enter Enter
wait_for resized "PääValiko"
T send-keys -t resized Enter
wait_for resized "EXIT=0"
[ "$(hexbytes "$d/SOUND.CFG")" = "01 00 30 02 07 01 80 3e" ] || fail "resized: $(hexbytes "$d/SOUND.CFG")"

# A capture with escapes (capture-pane -e) as a person sees it: text between SO and SI is in
# the terminal's line-drawing set, whose letters stand for lines and the shade; colours go.
line_drawing() {
  perl -CS -pe 'BEGIN { our $on = 0; our %draw = (l => "\x{250C}", k => "\x{2510}",
    m => "\x{2514}", j => "\x{2518}", q => "\x{2500}", x => "\x{2502}", a => "\x{2592}") }
    s/\e\[[0-9;]*m//g;
    $_ = join "", map { $_ eq "\x0e" ? do { $on = 1; "" } : $_ eq "\x0f" ? do { $on = 0; "" }
      : ($on && exists $draw{$_}) ? $draw{$_} : $_ } split //;'
}

# The C locale cannot show the box characters: the terminal's own line drawing stands in for
# them and for the shade, and "ä" is "a".
d="$work/clocale"
start clocale "$d" 80x25 LC_ALL=C
wait_for clocale "PaaValiko"
screen="$(T capture-pane -e -p -t clocale | line_drawing)"
[ "$(sed -n 11p <<<"$screen")" = "$(shade 28 ▒)┌───── PaaValiko ─────┐$(shade 29 ▒)" ] ||
  fail "C locale, main menu: $(sed -n 11p <<<"$screen")"
[ "$(sed -n 2p <<<"$screen")" = "│$(shade 21 ' ')TAV aaanisetuppi ohojelma-dwdwed-m$(shade 23 ' ')│" ] ||
  fail "C locale, title: $(sed -n 2p <<<"$screen")"
T send-keys -t clocale Escape
wait_for clocale "EXIT=0"

# A terminal that cannot place the cursor: a message and status 1, nothing drawn.
d="$work/dumb"
start dumb "$d" 80x25 TERM=dumb
wait_for dumb "EXIT=1"
[ "$(screen_of dumb | head -1)" = "EXIT=1" ] || fail "TERM=dumb drew: $(screen_of dumb)"
grep -q "cannot move the cursor" "$d/stderr" || fail "TERM=dumb: $(cat "$d/stderr")"

echo "setuppi: all checks passed"
