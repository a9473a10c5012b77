#!/usr/bin/env bash
# Every set of the mixer's loops the processor runs (DSM_MIX) renders the demo's whole song to
# the same bytes, on every card and at several rates.
source "$(dirname "$0")/lib/common.sh" || exit 1
dsmplay=$BIN_DIR/dsmplay
song=$DATA_DIR/kiksa.tav

paths=()
for path in avx2 sse2 plain; do
  set +e
  out=$(DSM_MIX=$path "$dsmplay" --help 2>&1 > /dev/null)
  status=$?
  set -e
  if [ "$status" = 0 ]; then
    paths+=("$path")
  else
    case $out in
    *"cannot run that mixer path"*) echo "skipping $path: $out" ;;
    *) fail "DSM_MIX=$path: status $status: $out" ;;
    esac
  fi
done
[ "${#paths[@]}" -ge 1 ] || fail "no mixer path runs"
[ "${paths[-1]}" = plain ] || fail "plain code does not run"
# An unknown path is refused before anything starts.
set +e
out=$(DSM_MIX=mmx "$dsmplay" --info "$song" 2>&1)
status=$?
set -e
[ "$status" = 2 ] && [[ $out == "DSM_MIX=mmx: no such mixer path (paths here: "*plain")" ]] ||
  fail "an unknown DSM_MIX: status $status, $out"

render() { # path, then dsmplay's card options
  DSM_MIX=$1 "$dsmplay" --quiet "${@:2}" --wav - "$song" | sha256sum | cut -d' ' -f1
}
# The Gravis Ultrasound always mixes at 44,100 Hz.
for card in "1 8000" "1 44100" "2 22050" "3 11025" "3 44100" "4 8000" "4 22050" "4 44100" 5; do
  set -- $card
  options=(--card "$1")
  [ $# = 2 ] && options+=(--rate "$2")
  first=$(render "${paths[0]}" "${options[@]}")
  for path in "${paths[@]:1}"; do
    [ "$(render "$path" "${options[@]}")" = "$first" ] ||
      fail "${options[*]}: $path renders other bytes than ${paths[0]}"
  done
done
echo "same bytes on ${paths[*]}"
