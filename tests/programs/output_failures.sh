#!/bin/bash
# Every program tells a write to standard output or error that fails: onto a full device, or
# into a pipe nobody reads any more. The status is then 1 (a usage error keeps its 2), and the
# failure is told on whichever of the two streams still takes it.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder

# Runs a command with standard output, then standard error, into a pipe whose reader has
# already gone; prints the status and what the other stream got.
closed_pipe() { # stream (1 or 2), command...
  python3 - "$@" << 'PY'
import os, subprocess, sys
stream, command = sys.argv[1], sys.argv[2:]
r, w = os.pipe()
os.close(r)
other = subprocess.PIPE
kw = {"stdout": w, "stderr": other} if stream == "1" else {"stdout": other, "stderr": w}
p = subprocess.run(command, stdin=subprocess.DEVNULL, **kw)
os.close(w)
said = p.stderr if stream == "1" else p.stdout
print(p.returncode)
sys.stdout.write(said.decode(errors="replace"))
PY
}

# program and arguments | the status expected
cases=(
  "demo --help|1"
  "demo --headless --silent --seconds 1|1"
  "setuppi --help|1"
  "dsmplay --help|1"
)
for c in "${cases[@]}"; do
  command=${c%|*} expected=${c##*|}
  program=${command%% *}
  # shellcheck disable=SC2086
  set -- $command
  status=0
  "$BIN_DIR/$1" "${@:2}" > /dev/full 2> err < /dev/null || status=$?
  [ "$status" = "$expected" ] || fail "$command > /dev/full: status $status, not $expected"
  grep -q "^$program: .*standard output" err ||
    fail "$command > /dev/full says nothing of it: $(cat err)"

  said=$(closed_pipe 1 "$BIN_DIR/$1" "${@:2}")
  [ "${said%%$'\n'*}" = "$expected" ] ||
    fail "$command into a closed pipe: status ${said%%$'\n'*}, not $expected"
  [[ $said == *"$program: "*"standard output"* ]] ||
    fail "$command into a closed pipe says nothing of it: $said"
done

# setuppi's final message: Esc at once aborts, and the message cannot be written.
status=0
printf '\033' | "$BIN_DIR/setuppi" > /dev/full 2> err || status=$?
[ "$status" = 1 ] || fail "setuppi's message to /dev/full: status $status, not 1"
grep -q "^setuppi: .*standard output" err || fail "setuppi's lost message is not told: $(cat err)"

# A failure told on standard error that cannot be written there is told on standard output;
# a usage error keeps its status.
for program in demo setuppi dsmplay; do
  status=0
  "$BIN_DIR/$program" --nonsense > out 2> /dev/full < /dev/null || status=$?
  [ "$status" = 2 ] || fail "$program --nonsense 2> /dev/full: status $status, not 2"
  grep -q "^$program: .*standard error" out ||
    fail "$program --nonsense 2> /dev/full tells nothing on standard output: $(cat out)"
done
