#!/usr/bin/env bash
# The manual pages match the programs: rendered with man -l and read back, each page has a
# paragraph for every option its program's --help lists and for every key of the key table in
# its document (docs/demo.md, docs/dsmplay.md), and man says nothing of their markup.
source "$(dirname "$0")/lib/common.sh" || exit 1
cd "$work"

# The page as man shows it, on a wide terminal; fails on any complaint of man's.
render() { # page
  MANWIDTH=120 man -l "$1" > page.txt 2> man.err || fail "man -l $1 failed: $(cat man.err)"
  [ ! -s man.err ] || fail "man -l $1 says: $(cat man.err)"
}
# Whether the rendered page has a paragraph for the word: a line indented by 7 (a .TP tag, alone
# or with its text after it) that starts with the word, or has it after ", ", followed by the
# line's end, a blank or a comma.
tagged() { # word
  awk -v word="$1" '
    function ends_at(text, at) {
      c = substr(text, at, 1)
      return c == "" || c == " " || c == ","
    }
    /^       [^ ]/ {
      text = substr($0, 8)
      if (index(text, word) == 1 && ends_at(text, length(word) + 1)) found = 1
      for (rest = text; (i = index(rest, ", " word)) > 0; rest = substr(rest, i + 2))
        if (ends_at(rest, i + 2 + length(word))) found = 1
    }
    END { exit found ? 0 : 1 }' page.txt
}
# The options a --help text lists: the first word of each line that starts with two blanks
# and a dash.
options_of() { sed -n 's/^  \(--[a-z-]*\).*/\1/p'; }
# The first column of a document's key table: the table of "| Key | What it does |" rows that
# follows the first line matching the pattern; each key on a line of its own.
doc_keys() { # document, pattern
  awk -v pattern="$2" '
    $0 ~ pattern { found = 1 }
    found && /^\| Key \|/ { table = 1; next }
    table && /^\|---/ { next }
    table && /^\|/ { split($0, cells, "|"); print cells[2]; next }
    table { exit }' "$1" |
    sed 's/`//g; s/^ *//; s/ *$//; s/, /\n/g; s/ (full stop)$//'
}
# Every word given on standard input is one of the page's tags.
all_tagged() { # page, what
  local word missing=()
  while IFS= read -r word; do
    [ -n "$word" ] || continue
    tagged "$word" || missing+=("$word")
  done
  [ ${#missing[@]} -eq 0 ] || fail "$1 has no paragraph for the $2: ${missing[*]}"
}

render "$SOURCE_DIR/dist/tav.6"
{ "$BIN_DIR/demo" --help | options_of; } | all_tagged tav.6 "demo's options"
doc_keys "$SOURCE_DIR/docs/demo.md" '^## Keys in the window' > keys.txt
[ -s keys.txt ] || fail "no key table for the window in docs/demo.md"
all_tagged tav.6 "window's keys" < keys.txt

render "$SOURCE_DIR/dist/dsmplay.1"
{ "$BIN_DIR/dsmplay" --help | options_of; } | all_tagged dsmplay.1 "options"
doc_keys "$SOURCE_DIR/docs/dsmplay.md" '^A song plays exactly once' > keys.txt
[ -s keys.txt ] || fail "no key table for dsmplay in docs/dsmplay.md"
all_tagged dsmplay.1 "keys" < keys.txt
