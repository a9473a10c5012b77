#!/usr/bin/env bash
# File names holding terminal controls reach the terminal escaped (\x1b), never as they are:
# in dsmplay's messages, headers and status line, and in the demo's messages.
source "$(dirname "$0")/lib/common.sh" || exit 1
cd "$work"
bad=$'song\e]0;retitled\a'
cp "$DATA_DIR/kiksa.tav" "$bad.tav"
shown='song\x1b]0;retitled\x07'

# No control byte but the line ends and the ones the programs draw with themselves.
clean() { ! LC_ALL=C grep -q $'[\x01-\x08\x0b\x0c\x0e-\x1a\x1c-\x1f\x7f]\|\x1b]' "$1"; }
check() { # what, file
  clean "$2" || fail "$1: a control character printed: $(od -c "$2" | head)"
  grep -qF "$shown" "$2" || fail "$1: the name is not shown escaped: $(cat "$2")"
}

set +e
"$BIN_DIR"/dsmplay --info "$bad.tav" "$bad.tav" > out.txt 2> /dev/null
check "dsmplay --info header" out.txt
"$BIN_DIR"/dsmplay --info "$bad.missing" > /dev/null 2> err.txt
check "dsmplay, a missing file" err.txt
mkfifo "$bad.wav"
"$BIN_DIR"/dsmplay --card 1 --seconds 1 --out "$bad.wav" "$bad.tav" 2> err.txt
check "dsmplay --out onto a FIFO" err.txt
"$BIN_DIR"/dsmplay --card 1 --seconds 1 --render "$bad.tav" 2> err.txt
check "dsmplay --render" err.txt
printf '\001\000' > "$bad.cfg"
"$BIN_DIR"/dsmplay --config "$bad.cfg" --seconds 1 --out x.wav "$bad.tav" 2> err.txt
check "dsmplay --config, not a SOUND.CFG" err.txt
# The demo: a recording it cannot make, in a folder of that name.
mkdir "$bad" && cp "$DATA_DIR"/*.tav "$bad"/
(cd "$bad" && "$BIN_DIR"/demo --headless) > /dev/null 2> err.txt
check "demo without SOUND.CFG, in the folder" err.txt
mkdir "$bad.mkv"
"$BIN_DIR"/demo --silent --record "$bad.mkv" --seconds 1 > /dev/null 2> err.txt
check "demo --record onto a folder" err.txt
set -e
echo ok
