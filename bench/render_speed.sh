#!/usr/bin/env bash
# Whole-process render speed: dsmplay against openmpt123 with linear interpolation, both as
# whole processes (start, load, render, write), in the same run. Processor time (user + system,
# from bash's own accounting) is compared; it depends little on what else the machine runs.
# Songs: the demo's (eight channels) and a built sixteen-channel one. Each render is run
# RUNS times (default 5) and the best time kept.
#
#   bench/render_speed.sh [BUILD_DIR]
#
# Targets: at least 3x openmpt123 writing a WAV file, at least 5x writing to /dev/null.
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
dsmplay="$build/bin/dsmplay"
[ -x "$dsmplay" ] || { echo "no $dsmplay: build it first" >&2; exit 1; }
command -v openmpt123 > /dev/null || { echo "openmpt123 is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

songs=()
if [ -f "$build/data/kiksa.tav" ]; then
    cp "$build/data/kiksa.tav" "$work/kiksa8.dsm"
    songs+=(kiksa8)
fi
if [ -x "$build/bin/bench_music_render" ] && "$build/bin/bench_music_render" --write-songs "$work"; then
    songs+=(long16)
fi
[ ${#songs[@]} -gt 0 ] || { echo "no song to render" >&2; exit 1; }

# The best processor time in seconds of a command over the runs.
best() {
    local best="" t
    for _ in $(seq "$runs"); do
        t=$( { TIMEFORMAT='%3U %3S'; time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }')
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$t
        fi
    done
    echo "$best"
}
ours_file() { "$dsmplay" --wav "$work/ours.wav" "$1"; }
ours_null() { "$dsmplay" --wav - "$1" > /dev/null; }
openmpt() { openmpt123 --batch --quiet --samplerate 44100 --channels 2 --no-float --filter 2 --dither 0 "$@"; }
theirs_file() { openmpt --force --render "$1"; }
theirs_null() { openmpt --stdout "$1" > /dev/null; }

met=yes
printf '%-8s %-10s %10s %12s %8s %8s\n' song output dsmplay openmpt123 ratio target
for song in "${songs[@]}"; do
    file="$work/$song.dsm"
    length=$("$dsmplay" --info "$file" | sed -n 's/^Length: *\([^,]*\),.*/\1/p')
    for out in file null; do
        ours=$(best "ours_$out" "$file")
        theirs=$(best "theirs_$out" "$file")
        target=$([ $out = file ] && echo 3 || echo 5)
        ratio=$(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')
        awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r >= t) }' || met=no
        printf '%-8s %-10s %9.3fs %11.3fs %7sx %7sx  (%s of song)\n' "$song" \
            "$([ $out = file ] && echo WAV || echo /dev/null)" "$ours" "$theirs" "$ratio" "$target" \
            "$length"
    done
done
echo "targets $([ $met = yes ] && echo met || echo NOT met) (processor time, best of $runs)"
