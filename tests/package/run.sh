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

deb=$(ls "${1:-build-deb}"/tav_*.deb)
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
for size in 16 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
  [ -f "$icon" ] || fail "no $size px icon"
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  [ "$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3 * 256 + $4, $7 * 256 + $8}')" = "$size $size" ] ||
    fail "the $size px icon is not $size x $size"
done

echo "-- the launcher from the unpacked copy, headless"
chmod -R a-w "$root" # the data is read only, as installed
export XDG_CONFIG_HOME=$tmp/config
mkdir -p "$tmp/work"
cd "$tmp/work"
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
grep -qx "demo: $XDG_CONFIG_HOME/tav/window.conf: line 2: unknown setting; ignored" "$tmp/err" ||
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
else
  echo "SKIP: tmux is not installed"
fi

echo "-- tav --help"
"$root/usr/bin/tav" --help | grep -q -- '--headless' || fail "tav --help lists no demo options"
echo "package: all passed"
