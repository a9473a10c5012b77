# Sourced after common.sh by the whole-program tests of setuppi: the program, a tmux server of
# the test's own (socket "$1-<pid>"), ended on exit, and the helpers they share.

SETUPPI="$BIN_DIR/setuppi"
[ -x "$SETUPPI" ] || fail "no setuppi at $SETUPPI"

export LC_ALL=C.UTF-8
SOCKET="$1-$$"
exit_steps+=('tmux -L "$SOCKET" kill-server > /dev/null 2>&1')

# The bytes of a file as space-separated hex.
hexbytes() { od -An -tx1 -v "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# The folder holds exactly these names (hidden ones included): no temporary left behind.
only() { # folder, names...
  local dir="$1"
  shift
  [ "$(cd "$dir" && ls -A | tr '\n' ' ')" = "$* " ] || fail "$dir holds: $(ls -A "$dir")"
}

# Whether all the input written to a terminal or FIFO (its path) has been read: nothing waits
# in its queue (FIONREAD).
input_read() { # path
  perl -MFcntl -e 'sysopen(my $f, $ARGV[0], O_RDONLY | O_NOCTTY | O_NONBLOCK) or exit 2;
    my $n = pack("L", 0); ioctl($f, 0x541B, $n) or exit 2; exit(unpack("L", $n) ? 1 : 0)' "$1"
}

# ---- a real terminal (tmux) -------------------------------------------------------------------
T() { tmux -u -L "$SOCKET" "$@"; }
screen_of() { T capture-pane -p -t "$1"; }

# Ends the test here, passed with a SKIP line, where tmux is missing; else starts the test's
# tmux server. One session, "keep", stays for the whole test: a server whose last session ends
# exits, and a new session started in that moment fails with "server exited unexpectedly".
tmux_or_skip() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed; the terminal part was not run"
    exit 0
  fi
  T new-session -d -s keep "sleep 600"
}

shows() { screen_of "$1" | grep -qF -- "$2"; } # session, text
# Waits until the session's screen contains the text, for up to 20 seconds.
wait_for() { # session, text
  wait_until 20 shows "$1" "$2" && return 0
  echo "--- screen of $1:" >&2
  screen_of "$1" >&2 || true
  fail "'$2' did not appear in $1"
}

# From the main menu, just started, into the card menu.
open_card_menu() { # session
  wait_for "$1" "PääValiko"
  T send-keys -t "$1" Enter
  wait_for "$1" "Valitse Kortsusi"
}

# From the main menu, just started, through the card menu (the card under its cursor) into
# the port menu.
open_port_menu() { # session
  open_card_menu "$1"
  T send-keys -t "$1" Enter
  wait_for "$1" "valihe I/O Port"
}
