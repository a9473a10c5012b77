#!/usr/bin/env bash
# Builds the demo and shows it in a window with its music (Debian 12; installs what it needs,
# as root or with sudo). Options after the command go to the demo: see ./run.sh --help.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target demo setuppi dsmplay assets

cd build/data
if [ ! -e SOUND.CFG ]; then
  # The setup program's defaults: Sound Blaster at 0x220, IRQ 7, DMA 1, 16000 Hz.
  printf '\001\000\040\002\007\001\200\076' > SOUND.CFG
fi

# The demo says nothing when its sound cannot start; every other failure has its message.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
set +e
../bin/demo "$@" 2> >(tee "$errors" >&2)
status=$?
set -e
wait
if [ "$status" -eq 1 ] && [ ! -s "$errors" ]; then
  echo "The sound could not be started: run 'cd build/data && ../bin/setuppi' to pick your sound card, or pick \"Oon Kuuro...\" there when this machine has no sound." >&2
fi
exit "$status"
