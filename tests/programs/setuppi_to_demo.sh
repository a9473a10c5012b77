#!/usr/bin/env bash
# The record that setuppi writes is the one the demo starts: pick the Sound Blaster 16 at
# 44,100 Hz and the Gravis Ultrasound by keys, then run the demo on each.
source "$(dirname "$0")/lib/common.sh" || exit 1
demo_folder

down=$'\e[B' enter=$'\r'

pick() {
  local keys=$1 want=$2
  rm -f SOUND.CFG
  printf '%s' "$keys" | "$BIN_DIR"/setuppi > message.txt
  [ "$(cat message.txt)" = "Setuppi Savetetu." ] || fail "setuppi said: $(cat message.txt)"
  [ "$(od -An -tx1 SOUND.CFG | tr -d ' \n')" = "$want" ] || fail "SOUND.CFG: $(od -An -tx1 SOUND.CFG)"
  "$BIN_DIR"/demo --headless --trace > /dev/null 2> trace.txt
  [ "$(grep -c '^scene' trace.txt)" -eq 6 ] || fail "demo with $want:: $(cat trace.txt)"
}

# Main menu: the cards; Sound Blaster 16 (three down from the default); port, IRQ and DMA as
# they are; 44100 Hz (five down from 16000); then save.
pick "$enter$down$down$down$enter$enter$enter$enter$down$down$down$down$down$enter$enter" 04002002070144ac
# The Gravis Ultrasound (four down) asks no rate; the main menu comes back on "Seivaa&Poistu".
pick "$enter$down$down$down$down$enter$enter$enter$enter$enter" 050020020701803e
echo ok
