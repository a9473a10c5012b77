#!/usr/bin/env bash
# setuppi saving over a SOUND.CFG the user already has, with keys piped in: a file its owner
# made read-only stays byte for byte, a saved file keeps the old one's mode, a link stays a
# link to the file it names, and a device, FIFO or socket is never replaced.
source "$(dirname "$0")/lib/common.sh" || exit 1

source "$(dirname "$0")/lib/setuppi.sh" setuppi-saves

OLD="05 00 40 02 0b 03 44 ac"
DEFAULTS="01 00 20 02 07 01 80 3e"
SAVED="Setuppi Savetetu."
REFUSED="Vittu On Paska Kovalevy Sulla"

# Saves the defaults (Down, Enter) in a folder; checks the message and the exit status.
save_defaults() { # folder, message, status
  local dir="$1" out rc=0
  out="$(cd "$dir" && printf '\e[B\r' | timeout 20 "$SETUPPI")" || rc=$?
  [ "$out" = "$2" ] || fail "$dir: message '$out', not '$2'"
  [ "$rc" -eq "$3" ] || fail "$dir: exit status $rc, not $3"
}

old_cfg() { # path, mode
  printf '\x05\x00\x40\x02\x0b\x03\x44\xac' >"$1"
  chmod "$2" "$1"
}

# A read-only SOUND.CFG: refused, kept byte for byte with its mode.
d="$work/readonly"
mkdir "$d"
old_cfg "$d/SOUND.CFG" 444
save_defaults "$d" "$REFUSED" 1
[ "$(hexbytes "$d/SOUND.CFG")" = "$OLD" ] || fail "read-only file changed"
[ "$(stat -c %a "$d/SOUND.CFG")" = 444 ] || fail "read-only file's mode changed"
only "$d" SOUND.CFG

# A private SOUND.CFG (600) stays private once saved.
d="$work/private"
mkdir "$d"
old_cfg "$d/SOUND.CFG" 600
(umask 022 && save_defaults "$d" "$SAVED" 0)
[ "$(hexbytes "$d/SOUND.CFG")" = "$DEFAULTS" ] || fail "private file: bytes"
[ "$(stat -c %a "$d/SOUND.CFG")" = 600 ] || fail "private file's mode: $(stat -c %a "$d/SOUND.CFG")"
only "$d" SOUND.CFG

# A SOUND.CFG that is a link to a file in another folder: the file there is updated (its mode
# kept, no temporary left beside it) and the link stays.
d="$work/linked"
mkdir -p "$d/run" "$d/keep"
old_cfg "$d/keep/sound.cfg" 640
ln -s ../keep/sound.cfg "$d/run/SOUND.CFG"
save_defaults "$d/run" "$SAVED" 0
[ "$(readlink "$d/run/SOUND.CFG")" = "../keep/sound.cfg" ] || fail "the link was replaced"
[ "$(hexbytes "$d/keep/sound.cfg")" = "$DEFAULTS" ] || fail "linked file: bytes"
[ "$(stat -c %a "$d/keep/sound.cfg")" = 640 ] || fail "linked file's mode"
only "$d/run" SOUND.CFG
only "$d/keep" sound.cfg

# A SOUND.CFG that leads to a device or FIFO: refused, the node left as it was.
d="$work/nodes"
mkdir "$d"
mkfifo "$d/fifo"
nodes="fifo"
if mknod -m 666 "$d/mynull" c 1 3 2>/dev/null; then
  nodes="$nodes mynull"
else
  echo "no private device node (mknod needs root); devices left untried"
fi
for node in $nodes; do
  kind="$(stat -c %F "$d/$node")"
  ln -sf "$node" "$d/SOUND.CFG"
  save_defaults "$d" "$REFUSED" 1
  [ "$(stat -c %F "$d/$node")" = "$kind" ] || fail "$node became $(stat -c %F "$d/$node")"
  [ "$(readlink "$d/SOUND.CFG")" = "$node" ] || fail "the link to $node was replaced"
done
rm "$d/SOUND.CFG"
[ -z "$(find "$d" -name '.*.tmp')" ] || fail "temporaries left beside the nodes"

# Past the file-size limit (ulimit -f 0): refused as a full disk is, the old file kept, no
# temporary left, not a death by SIGXFSZ.
d="$work/limited"
mkdir "$d"
old_cfg "$d/SOUND.CFG" 644
(ulimit -f 0 && save_defaults "$d" "$REFUSED" 1)
[ "$(hexbytes "$d/SOUND.CFG")" = "$OLD" ] || fail "file-size limit: the old file changed"
only "$d" SOUND.CFG

echo "setuppi saves: all checks passed"
