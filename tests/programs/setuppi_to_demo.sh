#!/usr/bin/env bash
# The record that setuppi writes is the one the demo starts: pick the Sound Blaster 16 at
# 44,100 Hz and the Gravis Ultrasound by keys, then run the demo on each.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$DATA_DIR"/*.tav "$work"/
cd "$work"

down=$'\e[B' enter=$'\r'

pick() {
  local keys=$1 want=$2
  rm -f SOUND.CFG
  printf '%s' "$keys" | "$BIN_DIR"/setuppi > message.txt
  [ "$(cat message.txt)" = "Setuppi Savetetu." ] || { echo "setuppi said: $(cat message.txt)"; exit 1; }
  [ "$(od -An -tx1 SOUND.CFG | tr -d ' \n')" = "$want" ] || { echo "SOUND.CFG: $(od -An -tx1 SOUND.CFG)"; exit 1; }
  "$BIN_DIR"/demo --headless --trace > /dev/null 2> trace.txt
  [ "$(grep -c '^scene' trace.txt)" -eq 6 ] || { echo "demo with $want:"; cat trace.txt; exit 1; }
}

# Main menu: the cards; Sound Blaster 16 (three down from the default); port, IRQ and DMA as
# they are; 44100 Hz (five down from 16000); then save.
pick "$enter$down$down$down$enter$enter$enter$enter$down$down$down$down$down$enter$enter" 04002002070144ac
# The Gravis Ultrasound (four down) asks no rate; the main menu comes back on "Seivaa&Poistu".
pick "$enter$down$down$down$down$enter$enter$enter$enter$enter" 050020020701803e
echo ok
