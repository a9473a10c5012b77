# Sourced by the whole-program tests of setuppi: the program, a work folder and a tmux server
# of the test's own (socket "$1-<pid>"), both removed on exit, and the helpers they share.

SETUPPI="${BIN_DIR:?BIN_DIR is not set}/setuppi"
[ -x "$SETUPPI" ] || { echo "no setuppi at $SETUPPI"; exit 1; }

export LC_ALL=C.UTF-8
WORK="$(mktemp -d)"
SOCKET="$1-$$"
cleanup() {
  if command -v tmux >/dev/null 2>&1; then
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1 || true
  fi
  # A test may leave read-only files and folders behind.
  chmod -R u+w "$WORK" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# The bytes of a file as space-separated hex.
hexbytes() { od -An -tx1 -v "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# The folder holds exactly these names (hidden ones included): no temporary left behind.
only() { # folder, names...
  local dir="$1"
  shift
  [ "$(cd "$dir" && ls -A | tr '\n' ' ')" = "$* " ] || fail "$dir holds: $(ls -A "$dir")"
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

# Waits until the session's screen contains the text, for up to ten seconds.
wait_for() { # session, text
  local session="$1" text="$2" i
  for i in $(seq 1 100); do
    if screen_of "$session" | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.1
  done
  echo "--- screen of $session:"
  screen_of "$session" || true
  fail "'$text' did not appear in $session"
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
