#!/usr/bin/env bash
# The replacement rule holds to its last moment: a folder renamed while the new file is
# written still gets the file, under its new name, and keeps no temporary; whatever is put at
# the target's name meanwhile (a FIFO, a link to a device or to another file, a read-only
# file, a directory) is refused as it would have been at the start: status 1, a message, the
# thing left as it is and nothing else left behind. The program under test stops itself at
# its new file's flush (SIGSTOP raised in the first fsync), the test changes the folder or the
# target, and lets it go on.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder
printf '\004\000\040\002\007\001\104\254' > SOUND.CFG # Sound Blaster 16 at 44,100 Hz
preload="$BIN_DIR/raise_in_fsync.so"

stopped() { # pid
  local stat
  read -r stat 2> /dev/null < "/proc/$1/stat" || return 1
  stat=${stat##*) }
  [ "${stat%% *}" = T ]
}
temporaries() { find "$@" -name '.*.tmp'; }

# Runs the command in the background until it stops itself, runs the change, lets it go on and
# sets $status to its exit status.
change_during() { # change, command...
  local change=$1
  shift
  RAISE_IN_FSYNC=19 LD_PRELOAD=$preload ASAN_OPTIONS=verify_asan_link_order=0 "$@" > out.txt 2> err.txt &
  local pid=$!
  wait_until 60 eval "stopped $pid || ended $pid" || fail "$*: did not stop at its flush"
  stopped "$pid" || fail "$*: ended before its flush: $(cat err.txt)"
  eval "$change"
  kill -CONT "$pid"
  wait_ended "$pid" 60 "$*"
}

dsmplay=("$BIN_DIR/dsmplay" --card 1 --rate 11025 --seconds 1)
demo=("$BIN_DIR/demo" --seconds 1)

# The folder renamed: the file is made in it under its new name.
for run in "dsmplay x.wav" "dsmplay x.flac" "demo x.mkv"; do
  set -- $run
  mkdir dir
  if [ "$1" = dsmplay ]; then
    change_during "mv dir moved" "${dsmplay[@]}" --out "dir/$2" kiksa.tav
  else
    change_during "mv dir moved" "${demo[@]}" --record "dir/$2"
  fi
  [ "$status" = 0 ] || fail "$run, its folder renamed: status $status: $(cat err.txt)"
  [ "$(ls -A moved)" = "$2" ] || fail "$run, its folder renamed: the folder holds $(ls -A moved)"
  [ -s "moved/$2" ] || fail "$run, its folder renamed: the file is empty"
  rm -r moved
done

# The target changed during the run: refused, left as it is, no temporary.
echo other > other
# what is put at the target's name (@ for it) | what shows it is still there
changes=(
  "mkfifo @|[ -p @ ]"
  "ln -s /dev/null @|[ -L @ ]"
  "ln -s other @|[ -L @ ]"
  "echo kept > @; chmod 444 @|[ \"\$(cat @)\" = kept ]"
  "mkdir @|[ -d @ ]"
)
for run in "dsmplay x.wav" "dsmplay x.flac" "demo x.mkv"; do
  set -- $run
  target=$2
  for c in "${changes[@]}"; do
    put=${c%|*} check=${c#*|}
    put=${put//@/$target} check=${check//@/$target}
    if [ "$1" = dsmplay ]; then
      change_during "$put" "${dsmplay[@]}" --out "$target" kiksa.tav
    else
      change_during "$put" "${demo[@]}" --record "$target"
    fi
    [ "$status" = 1 ] || fail "$run, $put meanwhile: status $status, not 1"
    grep -q "$target" err.txt || fail "$run, $put meanwhile: no message: $(cat err.txt)"
    eval "$check" || fail "$run, $put meanwhile: the target was replaced"
    [ "$(cat other)" = other ] || fail "$run, $put meanwhile: the file behind the link changed"
    [ -z "$(temporaries .)" ] || fail "$run, $put meanwhile: left $(temporaries .)"
    chmod u+w "$target" 2> /dev/null || true
    rm -rf "$target"
  done
done
