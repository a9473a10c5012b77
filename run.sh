#!/usr/bin/env bash
# Builds the demo and shows it in a window with its music (Debian 12 or 13, Ubuntu 24.04;
# installs what building and running need, as root or with sudo, and ffmpeg only for
# --record). Options after the command go to the demo: see ./run.sh --help.
set -euo pipefail
cd "$(dirname "$0")"

deps=()
for arg in "$@"; do
  if [ "$arg" = --record ]; then deps=(--record); fi
done
./scripts/install-deps.sh "${deps[@]}"
# Configure once (with Ninja, which finds nothing to do in a tenth of a second), showing the
# first build's progress; later builds re-run CMake by themselves when a CMakeLists.txt
# changes, and say only what fails.
targets=(demo setuppi dsmplay assets)
if [ ! -e build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target "${targets[@]}"
else
  cmake --build build -j"$(nproc)" --target "${targets[@]}" >/dev/null
fi

cd build/data
if [ ! -e SOUND.CFG ]; then
  # The setup program's defaults: Sound Blaster at 0x220, IRQ 7, DMA 1, 16000 Hz.
  printf '\001\000\040\002\007\001\200\076' > SOUND.CFG
fi
exec ../bin/demo "$@"
