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
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# The bytes of a file as space-separated hex.
hexbytes() { od -An -tx1 -v "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
