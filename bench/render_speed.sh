#!/usr/bin/env bash
# Whole-process render speed: dsmplay against openmpt123 with linear interpolation, both as
# whole processes (start, load, render, write), in the same run. Processor time (user + system,
# from bash's own accounting) is compared; it depends little on what else the machine runs.
# Songs: the demo's (eight channels) and a built sixteen-channel one, on every card at
# 44,100 Hz. Each render is run RUNS times (default 5), the renders taking turns, and the best
# time kept.
#
#   bench/render_speed.sh [BUILD_DIR]
#
# Targets, for every card on the mixer's fastest loops: at least 3x openmpt123 writing a WAV
# file, at least 5x writing to /dev/null. The ratio on the SSE2 loops is shown beside them.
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

# The processor time in seconds of one run of a command.
cpu() {
    { TIMEFORMAT='%3U %3S'; time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }'
}
# Keeps the smaller of a best time so far (empty: none) and a new one.
lower() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a ? b : a) }'; }
ours_file() { "$dsmplay" "${@:2}" --wav "$work/ours.wav" "$1"; }
ours_null() { "$dsmplay" "${@:2}" --wav /dev/null "$1"; }
openmpt() { openmpt123 --batch --quiet --samplerate 44100 --channels 2 --no-float --filter 2 --dither 0 "$@"; }
theirs_file() { openmpt --force --render "$1"; }
theirs_null() { openmpt --stdout "$1" > /dev/null; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

# Every card at 44,100 Hz (the Gravis Ultrasound's only rate), on the mixer's fastest loops
# and, beside them, on SSE2's (DSM_MIX=sse2, what every x86-64 runs).
cards=("1 Sound Blaster" "2 Sound Blaster 2.01" "3 Sound Blaster Pro" "4 Sound Blaster 16" "5 Gravis Ultrasound")
fastest=$("$dsmplay" --help > /dev/null && DSM_MIX=avx2 "$dsmplay" --help > /dev/null 2>&1 && echo avx2 || echo sse2)
met=yes
echo "dsmplay on $fastest, and on sse2; openmpt123 $(openmpt123 --version 2>/dev/null | head -n 1 | awk '{ print $2 }' | tr -d ,)"
printf '%-7s %-10s %-21s %9s %9s %7s %7s %7s\n' song output card dsmplay openmpt ratio sse2 target
for song in "${songs[@]}"; do
    file="$work/$song.dsm"
    length=$("$dsmplay" --info "$file" | sed -n 's/^Length: *\([^,]*\),.*/\1/p')
    for out in file null; do
        # The runs take turns, openmpt123's and every card's, so that a busy moment of the
        # machine falls on all of them alike.
        theirs=""
        declare -A ours=() sse2=()
        for _ in $(seq "$runs"); do
            theirs=$(lower "$theirs" "$(cpu "theirs_$out" "$file")")
            for card in "${cards[@]}"; do
                id=${card%% *}
                options=(--card "$id")
                [ "$id" = 5 ] || options+=(--rate 44100)
                ours[$id]=$(lower "${ours[$id]:-}" "$(DSM_MIX=$fastest cpu "ours_$out" "$file" "${options[@]}")")
                sse2[$id]=$(lower "${sse2[$id]:-}" "$(DSM_MIX=sse2 cpu "ours_$out" "$file" "${options[@]}")")
            done
        done
        target=$([ $out = file ] && echo 3 || echo 5)
        for card in "${cards[@]}"; do
            id=${card%% *}
            r=$(ratio "$theirs" "${ours[$id]}")
            awk -v r="$r" -v t="$target" 'BEGIN { exit !(r >= t) }' || met=no
            printf '%-7s %-10s %-21s %8.3fs %8.3fs %6sx %6sx %6sx\n' "$song" \
                "$([ $out = file ] && echo WAV || echo /dev/null)" "${card#* }" "${ours[$id]}" \
                "$theirs" "$r" "$(ratio "$theirs" "${sse2[$id]}")" "$target"
        done
        unset ours sse2
    done
    echo "($song: $length of song)"
done
echo "targets $([ $met = yes ] && echo met || echo NOT met) on $fastest (processor time, best of $runs)"
