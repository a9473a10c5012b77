#!/usr/bin/env bash
# run-fuzzers.sh BUILD_DIR SECONDS: runs every fuzz_* program of BUILD_DIR/bin for SECONDS,
# seeded from fuzz/seeds/<name>/ and from the demo's own data files.
set -euo pipefail
build=$1
seconds=$2
top=$(cd "$(dirname "$0")/.." && pwd)
for fuzzer in "$build"/bin/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  name=${name#fuzz_}
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  [ -d "$top/fuzz/seeds/$name" ] && cp -n "$top/fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true
  cp -n "$top"/build/data/*.tav "$corpus"/ 2>/dev/null || true
  echo "-- fuzzing $name for ${seconds}s"
  "$fuzzer" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 2>&1 | tail -n 12
done
