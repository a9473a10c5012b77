#!/usr/bin/env bash
# The page and the native window playing into a real sound server (tests/web/real_output.js),
# and the window's sound starting partway and after a seek (tests/web/seek_sound.js), after
# the check of its sound comparison (tests/web/sound_check_test.js):
# starts a PulseAudio server of its own, as the user, in temporary folders, with three null
# sinks (tav_page, tav_window, and tav_file for the render played by paplay alongside) and
# nothing else, and stops it at the end. Needs the native build in
# build/, the page in build-web/site/ (./web.sh), pulseaudio, pulseaudio-utils, xvfb and sox.
# Figures go to build-web/real-output/.
set -euo pipefail
cd "$(dirname "$0")"
top=$(cd ../.. && pwd)
node sound_check_test.js
if [ ! -d node_modules/puppeteer-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
runtime=$(mktemp -d)
home=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime HOME=$home
unset PULSE_SERVER PULSE_SINK PULSE_LATENCY_MSEC
cat > "$runtime/tav.pa" <<'PA'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=tav_page rate=48000 channels=2
load-module module-null-sink sink_name=tav_window rate=48000 channels=2
load-module module-null-sink sink_name=tav_file rate=48000 channels=2
set-default-sink tav_page
PA
pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --log-target=stderr \
  --log-level=error --file="$runtime/tav.pa" &
server=$!
stop() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$runtime" "$home"
}
trap stop EXIT
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null
node real_output.js "$top/build-web/site" "$top/build/bin" "$top/build/data" "$top/build-web/real-output"
node seek_sound.js "$top/build/bin" "$top/build/data" "$top/build-web/real-output"
