#!/usr/bin/env bash
# The sound as a desktop's sound system lists it: on a PulseAudio server of the test's own,
# the demo's stream (from its window) is "TAV demo" in the role of a game, dsmplay's is
# "dsmplay" in the role of music, each under its program's name.
source "$(dirname "$0")/lib/common.sh" || exit 1
if ! command -v pulseaudio > /dev/null || ! command -v pactl > /dev/null; then
  echo "SKIP: pulseaudio or pactl is not installed"
  exit 0
fi
source "$(dirname "$0")/lib/demo_window.sh"
printf '\001\000\040\002\007\001\200\076' > SOUND.CFG # the Sound Blaster: a sound output

mkdir "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work SDL_AUDIODRIVER=pulseaudio
unset PULSE_SERVER PULSE_SINK
pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --log-target=stderr \
  --log-level=error -L module-native-protocol-unix \
  -L "module-null-sink sink_name=tav_test rate=48000 channels=2" > pulse.txt 2>&1 &
wait_until 30 eval 'pactl info > /dev/null 2>&1' || fail "no PulseAudio server: $(cat pulse.txt)"

# The properties of the one stream playing now.
stream() { pactl list sink-inputs 2> /dev/null | grep -E '^\s+(application\.name|media\.name|media\.role) = '; }
wait_stream() { # program, name, role
  local want
  want=$(printf '\t\tmedia.name = "%s"\n\t\tapplication.name = "%s"\n\t\tmedia.role = "%s"' "$2" "$2" "$3")
  wait_until 30 eval '[ "$(stream | sort)" = "$(sort <<<"$want")" ]' ||
    fail "$1's stream: $(stream) $(cat err.txt)"
}

"$BIN_DIR"/demo --seconds 20 > out.txt 2> err.txt &
demo=$!
window=$(wait_title "demo - 1/6 - 0:[0-9][0-9]")
wait_stream demo "TAV demo" game
press_escape "$window" "Esc"

"$BIN_DIR"/dsmplay --card 1 --seconds 20 kiksa.tav < /dev/null > out.txt 2> err.txt &
player=$!
wait_stream dsmplay dsmplay music
end_job "$player"
