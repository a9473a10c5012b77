# Sourced by the whole-program tests of the demo's window: a folder with the demo's data and
# the silent card, a virtual display of its own, and clean-up of both on exit. Sets $work,
# $xvfb, DISPLAY; a test keeps the demo's process id in $demo for the clean-up. The screen is
# $screen when the test sets it (default 1024x768x24).

# In the sanitizer build: what the desktop libraries keep is not this program's leak.
export LSAN_OPTIONS="suppressions=$SOURCE_DIR/tests/programs/x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
xvfb=""
demo=""
cleanup() {
  [ -n "$demo" ] && kill "$demo" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$DATA_DIR"/*.tav "$work"/
cd "$work"
printf '\000\000\040\002\007\001\200\076' > SOUND.CFG # the silent card: no sound device needed

exec 3> display.txt
# -noreset: the server would otherwise start over when its last client leaves, and a demo
# started in that moment finds no display.
Xvfb -displayfd 3 -screen 0 "${screen:-1024x768x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=":$(cat display.txt)"

# Waits up to 30 s until a window's title is $1 (a regular expression, anchored at
# both ends); prints its id. If none comes, says so with the windows there are and the demo's
# standard error (err.txt), and fails.
wait_title() {
  local id
  for _ in $(seq 300); do
    if id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  echo "FAIL: no window titled '$1'; the windows: $(xdotool search --name . getwindowname %@ 2>&1)" >&2
  cat err.txt >&2
  return 1
}
