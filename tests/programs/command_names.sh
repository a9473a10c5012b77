#!/usr/bin/env bash
# What demo and setuppi say of themselves and which commands their advice names: --version is
# one line of name and version, --help gives the exit statuses, and run through the launcher
# (TAV_LAUNCHER=tav, as the package's tav sets it) every message names the launcher's
# commands, never the programs that are off the path.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder
version=$(sed -n 's/^project([a-z]* VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"

# program, launcher name, the name it gives
for case in "demo||demo" "setuppi||setuppi" "demo|tav|tav" "setuppi|tav|tav setup"; do
  IFS='|' read -r program launcher name <<<"$case"
  out=$(TAV_LAUNCHER=$launcher "$BIN_DIR/$program" --version) || fail "$program --version: status $?"
  [ "$out" = "$name $version" ] || fail "$program --version under '$launcher': '$out'"
  "$BIN_DIR/$program" --help > help.txt || fail "$program --help: status $?"
  grep -q "^Exit status: 0 " help.txt || fail "$program --help: no exit statuses"
  grep -q "2 for" help.txt || fail "$program --help: no status 2"
done

# Each message that names a command, run directly and through the launcher: the command it
# names, and (through the launcher) no word of demo or setuppi.
said() { # launcher, program, arguments...
  local launcher=$1 program=$2
  shift 2
  TAV_LAUNCHER=$launcher "$BIN_DIR/$program" "$@" < /dev/null > /dev/null 2> err.txt || true
  cat err.txt
}
check() { # what, text, words that must be there...
  local what=$1 text=$2
  shift 2
  for word in "$@"; do
    grep -qF -- "$word" <<<"$text" || fail "$what: '$word' missing in: $text"
  done
}
printf '\001\000' > SOUND.CFG # too short to hold a record
for launcher in "" tav; do
  demo=${launcher:-demo}
  setup=${launcher:+tav setup}
  setup=${setup:-setuppi}
  text=$(said "$launcher" demo --bogus)
  check "demo --bogus under '$launcher'" "$text" "$demo: unknown option '--bogus'" "($demo --help lists"
  text=$(said "$launcher" demo --headless --seconds 1)
  check "a short SOUND.CFG under '$launcher'" "$text" "run $setup there" "or $demo --silent"
  text=$(said "$launcher" setuppi --bogus)
  check "setuppi --bogus under '$launcher'" "$text" "$setup: unexpected argument" "see $setup --help"
  text=$(TERM=dumb script -qec "stty rows 25 cols 80; TAV_LAUNCHER=$launcher $BIN_DIR/setuppi" /dev/null < /dev/null || true)
  check "setuppi on a dumb terminal under '$launcher'" "$text" "run $setup in a full-screen terminal"
  if [ -n "$launcher" ]; then
    for text in "$(said tav demo --bogus)" "$(said tav demo --headless --seconds 1)" \
      "$(said tav setuppi --bogus)"; do
      ! grep -qwE 'demo|setuppi' <<<"$text" || fail "under tav, a message names an off-path program: $text"
    done
  fi
done
