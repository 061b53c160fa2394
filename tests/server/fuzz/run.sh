#!/usr/bin/env bash
# Builds the decoder fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# it for a bounded time.  Usage: tests/server/fuzz/run.sh [SECONDS] (default 20)
# The build and its corpus go to $RANKD_FUZZ_DIR (default build-fuzz/ in the checkout, so that checkouts
# side by side do not share one). Exits non-zero on a finding.
set -euo pipefail

seconds="${1:-20}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
out="${RANKD_FUZZ_DIR:-$root/build-fuzz}"
cxx="${CLANGXX:-clang++}"

if ! command -v "$cxx" >/dev/null; then
    echo "fuzz: $cxx not found (Debian: clang)" >&2
    exit 1
fi
mkdir -p "$out/corpus" "$out/findings"

# The fuzz build of the root CMakeLists.txt (tests/server/fuzz/fuzz.cmake holds its sources).
if [ ! -f "$out/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$out" -DWORDLARK_FUZZ=ON -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$out" -j "${JOBS:-4}" >"$out/build.log" 2>&1 || { tail -n 40 "$out/build.log" >&2; exit 1; }

# Seeds: the shapes the app sends.
printf '%s' 'flag=1&playername=TWlh&country=VFc%3D&age=7&gender=F' >"$out/corpus/seed-register"
printf '%s' '&playerid=12' >"$out/corpus/seed-rank"
printf '%s' 'image_file=%2F9j%2F4AAQ&image_filename=12.jpg' >"$out/corpus/seed-upload"
printf '%s' '5bCP5piO' >"$out/corpus/seed-base64"
printf 'GET /player_rank.php?&playerid=12 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >"$out/corpus/seed-request-get"
printf 'POST /playerimage.php HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 11\r\n\r\nimage_file=' \
    >"$out/corpus/seed-request-post"
printf 'POST /playerimage.php HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n' \
    >"$out/corpus/seed-request-chunked"
printf '\xff\xd8\xff\xc0\x00\x0b\x08\x00\x08\x00\x08\x01\x01\x11\x00\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\x3f\xff\xd9' \
    >"$out/corpus/seed-jpeg"

echo "fuzz: running the decoder fuzzer for ${seconds}s"
"$out/decoders_fuzzer" "$out/corpus" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$out/findings/" -print_final_stats=1 2>"$out/fuzz.log" || {
    tail -n 40 "$out/fuzz.log" >&2
    echo "fuzz: FAILED, the input is in $out/findings/" >&2
    exit 1
}
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$out/fuzz.log" || true
echo "fuzz: no findings"
