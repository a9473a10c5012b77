# Sourced after common.sh by the whole-program tests of the demo's window: the demo's folder
# with the silent card, and a virtual display of the test's own; the screen is $screen when
# the test sets it (default 1024x768x24).

# In the sanitizer build: what the desktop libraries keep is not this program's leak.
export LSAN_OPTIONS="suppressions=$SOURCE_DIR/tests/programs/x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
demo_folder
printf '\000\000\040\002\007\001\200\076' > SOUND.CFG # the silent card: no sound device needed
start_display "${screen:-1024x768x24}"

# Waits up to 30 s until a window's title is $1 (a regular expression, anchored at both ends);
# prints its id. If none comes, fails with the windows there are and the demo's standard error
# (err.txt).
titled() { id=$(xdotool search --name "^$1\$" 2> /dev/null | head -n 1) && [ -n "$id" ]; }
wait_title() {
  local id
  wait_until 30 titled "$1" ||
    fail "no window titled '$1'; the windows: $(xdotool search --name . getwindowname %@ 2>&1); the demo said: $(cat err.txt)"
  echo "$id"
}

# Ends the demo (its process id in $demo) with Escape, pressed only: the window is gone before a release could
# reach it. Sets $status to the demo's.
press_escape() { # window, what
  xdotool keydown --window "$1" Escape
  wait_ended "$demo" 30 "$2: Escape"
}

# Waits for F12's screenshot: its line on the demo's standard error, which follows the file.
wait_screenshot() { # file
  local line
  line="demo: screenshot saved as $(pwd -P)/$1"
  wait_until 30 grep -qx "$line" err.txt || fail "no screenshot $1: $(cat err.txt)"
}
