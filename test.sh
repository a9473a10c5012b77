#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12 or 13, Ubuntu 24.04), then builds and
# runs every test twice: in a normal build (build/) and with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/); between them builds the web page (build-web/),
# tries it in headless chromium and plays a whole run of it and of the native window side by
# side into a PulseAudio server of its own, counting dropouts; then builds the Debian package
# (build-deb/) and runs its launcher from an unpacked copy; runs the tests of the one
# two-thread path (the audio ring and the SDL audio host) under ThreadSanitizer (build-tsan/);
# then runs each fuzzer for about a minute (build-fuzz/).
# Stage names after the command run only those stages (normal, web, package, asan, tsan,
# fuzz): `./test.sh normal` is the first. The stage fresh, which no plain ./test.sh runs, makes
# a minimal Debian 13 with debootstrap (once, kept in /var/tmp/tav-fresh) and runs
# `./test.sh normal package` from a clean clone in a new copy of it (scripts/test-fresh.sh).
# JOBS (default: the number of processors) is how many build and test jobs run at once.
set -euo pipefail
cd "$(dirname "$0")"

all_stages="normal web package asan tsan fuzz"
usage() {
  echo "usage: ./test.sh [STAGE...]"
  echo "Runs the stages named, in their own order, or all but fresh without a name."
  echo "Stages: $all_stages fresh"
}
for stage in "$@"; do
  case " $all_stages fresh " in
    *" $stage "*) ;;
    *)
      case $stage in
        -h | --help) usage; exit 0 ;;
      esac
      echo "test.sh: no stage '$stage'; the stages are: $all_stages fresh" >&2
      exit 2
      ;;
  esac
done
stages=" $* "
want() { [ "$stages" = "  " ] || [[ $stages == *" $1 "* ]]; }

if [ "$stages" != " fresh " ]; then
  ./scripts/install-deps.sh --test
fi

jobs=${JOBS:-$(nproc)}
export JOBS=$jobs
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

if want normal; then
  echo "== normal build"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESTS=ON >/dev/null
  cmake --build build -j"$jobs"
  ctest --test-dir build --output-on-failure -j"$jobs"
fi

if want web; then
  echo "== the web page in headless chromium"
  ./web.sh
  tests/web/run.sh
  echo "== the web page and the native window on a real sound output (about five minutes)"
  tests/web/real_output.sh
fi

if want package; then
  echo "== the Debian package, and its launcher from an unpacked copy"
  ./package.sh
  tests/package/run.sh build-deb
fi

if want asan; then
  echo "== sanitizer build"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DTESTS=ON >/dev/null
  cmake --build build-asan -j"$jobs"
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
fi

if want tsan; then
  echo "== thread sanitizer build"
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE_THREAD=ON >/dev/null
  cmake --build build-tsan -j"$jobs" --target thread_tests
  TSAN_OPTIONS=halt_on_error=1 SDL_AUDIODRIVER=dummy build-tsan/bin/thread_tests
fi

if want fuzz; then
  echo "== fuzzers"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzzers
  ./scripts/run-fuzzers.sh --seconds "${FUZZ_SECONDS:-60}" build-fuzz
fi

if [[ $stages == *" fresh "* ]]; then
  echo "== a fresh Debian 13: ./test.sh normal package from a clean clone"
  JOBS=$jobs ./scripts/test-fresh.sh
fi

echo "== all tests passed"
