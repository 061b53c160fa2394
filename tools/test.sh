#!/usr/bin/env bash
# Runs the bounded fuzz run of the service's decoders, then the whole test suite of a sanitizer build.
set -eu
build=${1:-build-asan}
here=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# The bounded fuzz run first, so the test runner's summary is the last thing printed.
if [ -f "$here/tests/server/fuzz/run.sh" ]; then
  bash "$here/tests/server/fuzz/run.sh" "${WORDLARK_FUZZ_SECONDS:-20}"
fi
cd "$here/$build"
ctest --output-on-failure -j "$(nproc)" --timeout 900
