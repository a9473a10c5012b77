#!/usr/bin/env bash
# run-fuzzers.sh [--runs N | --seconds S] BUILD_DIR [TARGET...]
# Runs the fuzz_* programs of BUILD_DIR/bin (or only the TARGETs named, e.g. loader) one after
# the other, each for N inputs or S seconds (default 60 s), in one process each. The working
# corpus BUILD_DIR/corpus/<target> starts from the corpus kept in fuzz/corpus/<target> and the
# seeds in fuzz/seeds/<target>; what the run adds stays there.
# Ends with status 1 at the first finding (the crashing input is left in BUILD_DIR/findings/).
set -euo pipefail
# No stack is kept for each allocation and the quarantine stays small: both cost much time per
# input and matter only for reporting a finding, which a replay of the input reports in full.
# The caller's own options come after, and so win.
export ASAN_OPTIONS="malloc_context_size=0:quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
limit=(-max_total_time=60)
case ${1:-} in
--runs) limit=(-runs="$2"); shift 2 ;;
--seconds) limit=(-max_total_time="$2"); shift 2 ;;
esac
if [ $# -lt 1 ]; then
  echo "usage: $0 [--runs N | --seconds S] BUILD_DIR [TARGET...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
shift
top=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for fuzzer in "$build"/bin/fuzz_*; do
    [ -x "$fuzzer" ] && targets+=("$(basename "${fuzzer#"$build/bin/fuzz_"}")")
  done
fi
mkdir -p "$build/findings"
for name in "${targets[@]}"; do
  fuzzer="$build/bin/fuzz_$name"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  for seeds in "$top/fuzz/corpus/$name" "$top/fuzz/seeds/$name"; do
    [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  done
  # A few dozen bytes reach every state of the key reader, which reads byte by byte.
  max_len=4096
  [ "$name" = keys ] && max_len=64
  echo "-- fuzzing $name (${limit[*]})"
  set +e
  "$fuzzer" "$corpus" "${limit[@]}" -max_len=$max_len -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$build/findings/$name-" -print_final_stats=1 2>&1 |
    grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)|^stat::|ERROR|SUMMARY|Test unit written'
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "-- $name: finding, see $build/findings/" >&2
    exit 1
  fi
done
