#!/usr/bin/env bash
# bench/record_speed.sh [BUILD_DIR]: how fast a whole recording of the demo is made, as a whole
# process (the demo and its ffmpeg), with a Sound Blaster 16 at 44,100 Hz stereo.
#  - floor: the same run --headless, without recording;
#  - .mkv and .mp4 recordings as the demo makes them (target: at least 5 times real time);
#  - reference: the same .mkv recording with the picture encoded as before (960x720 nearest,
#    x264 veryfast), through an ffmpeg wrapper that swaps those settings in.
# Each line: demo seconds over wall seconds, and the CPU (user + system, all processes) per
# wall second. On a shared machine the figures move with the load; the script prints it.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/data/*.tav "$work"/
cd "$work"
printf '\004\000\040\002\005\001\104\254' > SOUND.CFG

mkdir old
cat > old/ffmpeg <<EOF
#!/usr/bin/env bash
args=()
for a in "\$@"; do
  case \$a in
  scale=640:400:flags=neighbor,*) a=scale=960:720:flags=neighbor,format=yuv420p ;;
  ultrafast) a=veryfast ;;
  esac
  args+=("\$a")
done
exec $(command -v ffmpeg) "\${args[@]}"
EOF
chmod +x old/ffmpeg

song=$("$build"/bin/demo --headless --trace 2>&1 > /dev/null | awk '$1 == "end" { print $2 / 1000 }')
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); the demo lasts $song s"

run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S" -o time.txt "$@" > /dev/null
  read -r wall user sys < time.txt
  awk -v n="$name" -v s="$song" -v w="$wall" -v c="$(echo "$user + $sys" | bc)" \
    'BEGIN { printf "%-34s %6.2f s wall: %5.1fx real time, CPU %4.0f%% of one core\n", n, w, s / w, 100 * c / w }'
}
run "floor: --headless, no recording" "$build"/bin/demo --headless
run "--record out.mkv" "$build"/bin/demo --record out.mkv
run "--record out.mp4" "$build"/bin/demo --record out.mp4
run "reference: 960x720 veryfast .mkv" env PATH="$work/old:$PATH" "$build"/bin/demo --record ref.mkv
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
ls -l out.mkv out.mp4 ref.mkv | awk '{ printf "%s %.1f MB\n", $NF, $5 / 1e6 }'
