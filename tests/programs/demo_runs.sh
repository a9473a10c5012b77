#!/usr/bin/env bash
# Whole runs of the demo in virtual time: the silent device and a Sound Blaster model play all
# six scenes in order, each starting at its position, and end with the credits and status 0.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder

printf 'Teki: Koodi: Nuha-Kalle\r\n     Musa: Nuha-Kalle\r\n       Taide: Pirpana!\r\n              Nuha-Kalle\r\n\r\n     Ilmapula Est\204\204 minut!' > credits.expected

check_run() {
  local name=$1 cfg=$2
  printf "$cfg" > SOUND.CFG
  set +e
  "$BIN_DIR"/demo --headless --trace > out.bin 2> trace.txt
  local status=$?
  set -e
  [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat trace.txt)"
  cmp credits.expected out.bin || fail "$name: credits differ: $(od -c out.bin | head)"
  awk -v name="$name" '
    $1 == "scene" { n++; if ($2 != n) { print name ": scene " $2 " out of order"; bad = 1 }
                    pos[$2] = $4 }
    $1 == "end" { ended = 1 }
    END {
      if (n != 6 || !ended) { print name ": " n " scenes, end seen: " ended; exit 1 }
      if (pos[1] != 0 || pos[2] != 4 || pos[3] != 8 || pos[4] < 16 || pos[5] != 20 || pos[6] != 28) {
        print name ": scene positions " pos[1] " " pos[2] " " pos[3] " " pos[4] " " pos[5] " " pos[6]; exit 1 }
      exit bad
    }' trace.txt || fail "$name: the scenes of the trace"
  echo "$name: ok"
}

check_run silent '\000\000\040\002\007\001\200\076'
check_run "sound blaster 16" '\004\000\040\002\005\001\104\254'
check_run "card 9 (silent)" '\011\000\000\000\000\000\000\000'
