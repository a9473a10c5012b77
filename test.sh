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
# fuzz): `./test.sh normal` is the first.
set -euo pipefail
cd "$(dirname "$0")"

stages=" $* "
want() { [ "$stages" = "  " ] || [[ $stages == *" $1 "* ]]; }

./scripts/install-deps.sh --test

jobs=$(nproc)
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

echo "== all tests passed"
