#!/usr/bin/env bash
# Golden runs: whole headless runs repeat exactly, so for each card the exact --trace output,
# checksums of screenshots at fixed times in every scene and the credits' bytes are kept in
# tests/data/golden/<card>.txt. Any change shows as a diff of the expected and actual text.
# UPDATE_GOLDEN=1 writes the files anew after an intended change.
source "$(dirname "$0")/lib/common.sh" || exit 1
golden=$SOURCE_DIR/tests/data/golden
demo_folder

# Seconds of PC time: two moments in each of the six scenes.
shots=(5 20 35 50 70 110 128 145 160 200 218 228)
shot_args=()
for t in "${shots[@]}"; do
  shot_args+=(--screenshot "$t:shot-$t.png")
done

failed=0
run_card() {
  local name=$1 cfg=$2
  printf "$cfg" > SOUND.CFG
  rm -f shot-*.png
  set +e
  "$BIN_DIR"/demo --headless --trace "${shot_args[@]}" > credits.bin 2> trace.txt
  local status=$?
  set -e
  {
    echo "status $status"
    echo "-- trace"
    cat trace.txt
    echo "-- screenshots (seconds, sha256)"
    for t in "${shots[@]}"; do
      if [ -f "shot-$t.png" ]; then
        echo "$t $(sha256sum < "shot-$t.png" | cut -d' ' -f1)"
      else
        echo "$t none"
      fi
    done
    echo "-- credits"
    od -An -c credits.bin
  } > actual.txt
  if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    mkdir -p "$golden"
    cp actual.txt "$golden/$name.txt"
    echo "$name: written"
  elif diff -u "$golden/$name.txt" actual.txt; then
    echo "$name: as before"
  else
    echo "$name: the run differs from the golden run above"
    failed=1
  fi
}

run_card silent '\000\000\040\002\007\001\200\076'
run_card sound-blaster-pro '\003\000\040\002\005\001\042\126'
run_card gravis-ultrasound '\005\000\040\002\005\001\104\254'
[ "$failed" = 0 ] || fail "a run differs from its golden run (above)"
