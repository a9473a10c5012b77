#!/usr/bin/env bash
# The Debian package as a user meets it: tests/package/run.sh [DIR] takes DIR/tav_*.deb
# (default build-deb, made by ./package.sh), unpacks it with dpkg -x into a temporary folder
# and checks what it holds: only tav and dsmplay on the path, the manual pages, the desktop
# entry and its metadata, the icons, and the launcher, run from the unpacked copy headless:
# its first run writes the setup program's defaults into the user's configuration folder and
# says so, the demo plays from the read-only data to its credits, and a run from another
# folder writes a screenshot where it was started.
set -euo pipefail
cd "$(dirname "$0")/../.."

deb=$(realpath "$(ls "${1:-build-deb}"/tav_*.deb)")
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$tmp/root
dpkg -x "$deb" "$root"

echo "-- on the path: tav and dsmplay only"
[ "$(ls "$root/usr/bin" | tr '\n' ' ')" = "dsmplay tav " ] ||
  fail "usr/bin holds $(ls "$root/usr/bin" | tr '\n' ' ')"
[ -x "$root/usr/lib/tav/demo" ] && [ -x "$root/usr/lib/tav/setuppi" ] ||
  fail "the programs are not in usr/lib/tav"

echo "-- what apt brings with it, and the documentation"
[ -z "$(dpkg-deb -f "$deb" Recommends)" ] || fail "the package recommends $(dpkg-deb -f "$deb" Recommends)"
grep -qw ffmpeg <<<"$(dpkg-deb -f "$deb" Suggests)" || fail "the package does not suggest ffmpeg"
ls "$root"/usr/share/doc/tav/README.md* >/dev/null 2>&1 || fail "no README in usr/share/doc/tav"
[ -f "$root/usr/share/doc/tav/copyright" ] || fail "no copyright in usr/share/doc/tav"

echo "-- manual pages"
for page in "$root"/usr/share/man/man6/tav.6.gz "$root"/usr/share/man/man1/dsmplay.1.gz; do
  text=$(MANWIDTH=80 man -l "$page" 2>"$tmp/man.err")
  [ ! -s "$tmp/man.err" ] || fail "man -l $page: $(cat "$tmp/man.err")"
  grep -q '^NAME' <<<"$text" || fail "man -l $page shows no NAME section"
done

echo "-- desktop entry, metadata and icons"
desktop=$(ls "$root"/usr/share/applications/*.desktop)
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$tmp/as.txt" ||
  { cat "$tmp/as.txt"; fail "appstreamcli validate"; }
id=$(basename "$desktop" .desktop)
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -qx "Actions=setup;" "$desktop" && grep -qx "Name=Sound setup" "$desktop" &&
  grep -qx "Exec=tav setup" "$desktop" || fail "the desktop entry has no Sound setup action"
for size in 16 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
  [ -f "$icon" ] || fail "no $size px icon"
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  [ "$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3 * 256 + $4, $7 * 256 + $8}')" = "$size $size" ] ||
    fail "the $size px icon is not $size x $size"
done

echo "-- the launcher from the unpacked copy, headless"
chmod -R a-w "$root" # the data is read only, as installed
mkdir -p "$tmp/work"
cd "$tmp/work"

echo "-- the launcher checks the options before it writes anything, and says why it fails"
tav_says() { # config folder, arguments...: the status in $status, the messages in $tmp/err
  local config=$1
  shift
  status=0
  XDG_CONFIG_HOME=$config "$root/usr/bin/tav" "$@" </dev/null >"$tmp/out" 2>"$tmp/err" || status=$?
}
tav_says "$tmp/c1" --version
[ "$status" = 0 ] && [ "$(cat "$tmp/out")" = "tav $(dpkg-deb -f "$deb" Version | cut -d- -f1)" ] ||
  fail "tav --version: status $status, '$(cat "$tmp/out")' $(cat "$tmp/err")"
tav_says "$tmp/c1" --bogus
[ "$status" = 2 ] || fail "tav --bogus: status $status"
grep -q "^tav: unknown option '--bogus'" "$tmp/err" && grep -q "(tav --help lists" "$tmp/err" ||
  fail "tav --bogus said: $(cat "$tmp/err")"
tav_says "$tmp/c1" --headless --help
[ "$status" = 0 ] && grep -q -- '--headless' "$tmp/out" || fail "tav --headless --help: status $status"
[ ! -e "$tmp/c1/tav/SOUND.CFG" ] || fail "a bad command line or --help wrote SOUND.CFG"
! grep -q "defaults" "$tmp/err" || fail "a bad command line or --help spoke of defaults"
tav_says "$tmp/c1" --silent --headless --seconds 1
[ "$status" = 0 ] || fail "tav --silent: status $status: $(cat "$tmp/err")"
[ ! -s "$tmp/err" ] || fail "tav --silent said: $(cat "$tmp/err")"
# SOUND.CFG that cannot be saved: a link to nowhere, and a folder that cannot be made.
mkdir -p "$tmp/c2/tav"
ln -s /nonexistent/d/SOUND.CFG "$tmp/c2/tav/SOUND.CFG"
tav_says "$tmp/c2" --headless --seconds 1
[ "$status" = 1 ] && [ "$(wc -l <"$tmp/err")" = 1 ] &&
  grep -q "^tav: cannot save the setup program's defaults as $tmp/c2/tav/SOUND.CFG (the setup program said: .*)$" "$tmp/err" ||
  fail "an unsavable SOUND.CFG: status $status: $(cat "$tmp/err")"
touch "$tmp/c3"
tav_says "$tmp/c3" --headless --seconds 1
[ "$status" = 1 ] && grep -q "^tav: cannot make the folder $tmp/c3/tav" "$tmp/err" ||
  fail "a configuration folder that cannot be made: status $status: $(cat "$tmp/err")"
# A SOUND.CFG without a record: the demo's advice names the launcher's commands.
mkdir -p "$tmp/c4/tav"
printf '\001' >"$tmp/c4/tav/SOUND.CFG"
tav_says "$tmp/c4" --headless --seconds 1
[ "$status" = 1 ] && grep -q "run tav setup there .* or tav --silent" "$tmp/err" ||
  fail "a short SOUND.CFG under tav: status $status: $(cat "$tmp/err")"
! grep -qwE 'demo|setuppi' "$tmp/err" || fail "under tav, a message names an off-path program: $(cat "$tmp/err")"

echo "-- a first run writes the defaults, plays, and writes the screenshot where it was started"
export XDG_CONFIG_HOME=$tmp/config
status=0
"$root/usr/bin/tav" --headless --seconds 5 --screenshot 2:title.png </dev/null >"$tmp/out" 2>"$tmp/err" ||
  status=$?
[ "$status" = 0 ] || { cat "$tmp/err"; fail "tav --headless --seconds 5 ended with $status"; }
grep -q "setup program's defaults" "$tmp/err" || fail "the first run did not say it took the defaults"
[ "$(od -An -tx1 "$XDG_CONFIG_HOME/tav/SOUND.CFG" | tr -d ' ')" = 010020020701803e ] ||
  fail "SOUND.CFG does not hold the setup program's defaults"
[ -s "$tmp/out" ] || fail "no credits"
[ -f "$tmp/work/title.png" ] || fail "the screenshot is not where tav was started"

echo "-- a second run takes the saved SOUND.CFG and says nothing of defaults"
"$root/usr/bin/tav" --headless --seconds 1 </dev/null >/dev/null 2>"$tmp/err"
[ ! -s "$tmp/err" ] || fail "the second run said: $(cat "$tmp/err")"

echo "-- the window's settings are read from window.conf in the configuration folder"
printf 'scaling=crt\ncolour=blue\n' > "$XDG_CONFIG_HOME/tav/window.conf"
"$root/usr/bin/tav" --headless --seconds 1 </dev/null >/dev/null 2>"$tmp/err"
grep -qx "tav: $XDG_CONFIG_HOME/tav/window.conf: line 2: unknown setting; ignored" "$tmp/err" ||
  fail "a bad line in window.conf: $(cat "$tmp/err")"
rm "$XDG_CONFIG_HOME/tav/window.conf"

echo "-- a first run on a terminal: the setup program comes first, then the demo"
if command -v tmux >/dev/null 2>&1; then
  socket=tav-package-$$
  trap 'tmux -L "$socket" kill-server 2>/dev/null || true; chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
  tmux -L "$socket" new-session -d -s keep "sleep 600"
  tmux -L "$socket" new-session -d -s first -x 80 -y 25 \
    "cd '$tmp/work' && env LC_ALL=C.UTF-8 XDG_CONFIG_HOME='$tmp/terminal' '$root/usr/bin/tav' --headless --seconds 1 > '$tmp/first.out' 2> '$tmp/first.err'; echo EXIT=\$? > '$tmp/first.status'; sleep 600"
  for _ in $(seq 100); do
    tmux -L "$socket" capture-pane -p -t first | grep -q "Valiko" && break
    sleep 0.1
  done
  tmux -L "$socket" capture-pane -p -t first | grep -q "Valiko" || fail "no setup program on a terminal"
  tmux -L "$socket" send-keys -t first Down Enter
  for _ in $(seq 100); do [ -s "$tmp/first.status" ] && break; sleep 0.1; done
  [ "$(cat "$tmp/first.status" 2>/dev/null)" = EXIT=0 ] || fail "first run on a terminal: $(cat "$tmp/first.err")"
  [ "$(od -An -tx1 "$tmp/terminal/tav/SOUND.CFG" | tr -d ' ')" = 010020020701803e ] ||
    fail "the setup program on a terminal did not save"
  grep -q "Nuha-Kalle" "$tmp/first.out" || fail "no credits after the setup program"
  ! grep -q "defaults" "$tmp/first.err" || fail "the first run on a terminal took the defaults itself"
  # A terminal the setup program cannot use: the launcher goes on with the defaults.
  tmux -L "$socket" new-session -d -s dumb -x 80 -y 25 \
    "cd '$tmp/work' && env TERM=dumb XDG_CONFIG_HOME='$tmp/dumb' '$root/usr/bin/tav' --headless --seconds 1 > '$tmp/dumb.out' 2> '$tmp/dumb.err'; echo EXIT=\$? > '$tmp/dumb.status'; sleep 600"
  for _ in $(seq 100); do [ -s "$tmp/dumb.status" ] && break; sleep 0.1; done
  [ "$(cat "$tmp/dumb.status" 2>/dev/null)" = EXIT=0 ] || fail "first run on a dumb terminal: $(cat "$tmp/dumb.err")"
  grep -q "setup program's defaults" "$tmp/dumb.err" || fail "first run on a dumb terminal: $(cat "$tmp/dumb.err")"
else
  echo "SKIP: tmux is not installed"
fi

echo "-- tav --help"
"$root/usr/bin/tav" --help > "$tmp/help" || fail "tav --help: status $?"
grep -q -- '--headless' "$tmp/help" || fail "tav --help lists no demo options"
echo "package: all passed"
