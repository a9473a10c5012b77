#!/usr/bin/env bash
# setuppi on terminals other than a colour xterm of 80x25, each in a detached tmux session: on
# monochrome ones (vt100, xterm-mono) the menu bar stands out from the box around it; where
# there is no alternate screen (vt100) the last message starts on a line of its own below the
# status line; on a larger terminal the text screen is centred.
source "$(dirname "$0")/lib/common.sh" || exit 1

source "$(dirname "$0")/lib/setuppi.sh" setuppi-terminals
tmux_or_skip

start() { # session, TERM, size
  T new-session -d -s "$1" -x "${3%x*}" -y "${3#*x}" \
    "cd '$work' && env LC_ALL=C.UTF-8 TERM=$2 '$SETUPPI' 2>'$work/$1.err'; echo EXIT=\$?; sleep 600"
}

# The rows of the session's screen with their attributes as escape sequences.
styled_row() { # session, text on the row
  T capture-pane -e -p -t "$1" | grep -F -- "$2" | head -n 1
}

for term in vt100 xterm-mono; do
  start "$term" "$term" 80x24
  wait_for "$term" "Seivaa&Poistu"
  # The bar (the first item) is in reverse video; the item below it in the box is not.
  styled_row "$term" "Valihe" | grep -qE $'\e\\[([0-9]*;)*7m(\e\\[[0-9;]*m)*  Valihe' ||
    fail "$term: the bar is not in reverse: $(styled_row "$term" Valihe | cat -v)"
  if styled_row "$term" "Seivaa&Poistu" | grep -qE $'\e\\[([0-9]*;)*7m'; then
    fail "$term: the box is in reverse like the bar: $(styled_row "$term" Seivaa | cat -v)"
  fi
done

# vt100 has no alternate screen: the menus stay, and the message comes below the status line.
T send-keys -t vt100 Escape
wait_for vt100 "EXIT=0"
screen_of vt100 | grep -A1 -F "Pimpeli PimPom" | tail -n 1 | grep -qx "teit Abortitn." ||
  { screen_of vt100; fail "vt100: the message is not on a line of its own"; }

# 100x31: the text screen starts at column 11 and row 4 (counting from 1).
start large xterm 100x31
wait_for large "Seivaa&Poistu"
row=$(screen_of large | sed -n 4p)
[ "${row:0:11}" = "          ╔" ] || { screen_of large; fail "100x31: the screen is not centred"; }
# The status text starts at the text screen's column 22.
screen_of large | sed -n 28p | grep -q "^$(printf '%31s')Pimpeli PimPom" ||
  { screen_of large; fail "100x31: the status line is not on row 28, centred"; }
T send-keys -t large Escape
wait_for large "EXIT=0"
echo ok
