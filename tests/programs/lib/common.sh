# Sourced first by every whole-program test: strict mode, a work folder of the test's own,
# removed on exit after every background job the test started has been ended and waited for,
# fail(), waits with a deadline, and the setups many tests share (the demo's folder, a
# virtual display). A script runs alone as ctest runs it, from the source folder:
#   BIN_DIR=$PWD/build/bin DATA_DIR=$PWD/build/data SOURCE_DIR=$PWD tests/programs/NAME.sh
set -euo pipefail
: "${BIN_DIR:?BIN_DIR is not set}" "${DATA_DIR:?DATA_DIR is not set}" "${SOURCE_DIR:?SOURCE_DIR is not set}"

work=$(mktemp -d)
# Commands (strings) run on exit after the background jobs have ended, before the work folder
# goes: unmounting what a test mounted in it, ending a tmux server.
exit_steps=()

# Ends a background job: TERM, then KILL if it is still there after five seconds.
end_job() { # pid
  kill -TERM "$1" 2> /dev/null || return 0
  local deadline=$((SECONDS + 5))
  while running "$1" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  kill -KILL "$1" 2> /dev/null || true
}

cleanup() {
  set +e
  local pid step
  for pid in $(jobs -p); do end_job "$pid"; done
  wait 2> /dev/null
  for step in "${exit_steps[@]}"; do eval "$step"; done
  # A test may leave read-only files and folders behind.
  chmod -R u+w "$work" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside (a time-out, Ctrl+C), the test cleans up as well.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A test may name in $fail_shows a command whose output tells more (a terminal's screen).
fail_shows=""
fail() {
  echo "FAIL: $*" >&2
  if [ -n "$fail_shows" ]; then
    echo "--- $fail_shows:" >&2
    $fail_shows >&2 || true
  fi
  exit 1
}

# Runs the command until it succeeds, every tenth of a second for up to the given seconds;
# status 1 when the time runs out.
wait_until() { # seconds, command...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Whether the process has a handler for the signal (its SigCgt mask in /proc): from then on a
# signal sent to it tests the program's handling and not the default action. A job still in
# the shell's fork, before it starts the program, has the shell's handlers, and a signal there
# is lost: it does not count.
catches() { # pid, signal name or number
  local number=$2 mask
  [[ $number =~ ^[0-9]+$ ]] || number=$(kill -l "$2")
  [ "$(readlink "/proc/$1/exe")" != "$(readlink /proc/$$/exe)" ] || return 1
  mask="$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2> /dev/null)" || return 1
  [ -n "$mask" ] && (((16#$mask >> (number - 1)) & 1))
}

# Waits until the process has a handler for the signal; fails after 30 s, saying so when the
# program found the signal ignored (as a job started without job control does).
wait_catches() { # pid, signal, what
  wait_until 30 catches "$1" "$2" && return 0
  local number=$2 ignored
  [[ $number =~ ^[0-9]+$ ]] || number=$(kill -l "$2")
  ignored="$(awk '/^SigIgn:/ { print $2 }' "/proc/$1/status" 2> /dev/null)"
  [ -n "$ignored" ] && (((16#$ignored >> (number - 1)) & 1)) &&
    fail "$3: SIG$2 is ignored, as the test found it; run it with the signal at its default"
  fail "$3: no handler for SIG$2 after 30 s"
}

# Whether the process is there and has not ended (a child that has ended stays a zombie until
# it is waited for).
running() { # pid
  local stat
  read -r stat 2> /dev/null < "/proc/$1/stat" || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
ended() { ! running "$1"; }

# Waits up to the given seconds for a background job to end and sets $status to its exit
# status; fails, saying what, if it is still running then.
wait_ended() { # pid, seconds, what
  wait_until "$2" ended "$1" || fail "$3: still running after $2 s"
  status=0
  wait "$1" || status=$?
}

# The demo's data and the work folder as the current one.
demo_folder() {
  cp "$DATA_DIR"/*.tav "$work"/
  cd "$work"
}

# A virtual display of the test's own, numbered by the server so that tests in parallel never
# share one; exported as DISPLAY once it answers, or the test fails. The screen is the size
# given (WIDTHxHEIGHTxDEPTH).
start_display() { # screen
  local number="$work/.display" log="$work/.xvfb.log"
  # -noreset: the server would otherwise start over when its last client leaves, and a program
  # started in that moment finds no display.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3> "$number" > "$log" 2>&1 &
  local xvfb=$!
  wait_until 30 eval "[ -s '$number' ] || ! running $xvfb" && [ -s "$number" ] ||
    fail "the virtual display did not start: $(cat "$log")"
  DISPLAY=":$(cat "$number")"
  export DISPLAY
  wait_until 30 xdpyinfo -display "$DISPLAY" > /dev/null 2>&1 ||
    fail "the virtual display $DISPLAY does not answer: $(cat "$log")"
}
