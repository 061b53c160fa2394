#!/usr/bin/env bash
# The particle update, side by side with LOVE 11.4's ParticleSystem on the same workload (see
# particles_bench.cpp and love/main.lua): cost per particle and per update with 1,000, 10,000 and 100,000
# live particles, medians of REPETITIONS rounds in which the two take turns, and the ratio of the medians
# per particle. The last line is
#   particles: N.N x LOVE
# (how many times less time per particle than LOVE, at 100,000 live particles).
# Usage: love_compare.sh [build folder, default build-release] ; REPETITIONS=5 by default.
# Needs the Debian packages love, xvfb and xauth (tools/deps.sh --bench installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-release}
repetitions=${REPETITIONS:-5}
bin="$build/bench_particles"

for tool in love xvfb-run awk sort; do
  command -v "$tool" >/dev/null || { echo "love_compare: $tool is missing (tools/deps.sh --bench)" >&2; exit 1; }
done
if [ ! -x "$bin" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWORDLARK_BENCH=ON >/dev/null
  cmake --build "$build" -j 3 --target bench_particles >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The two take turns, so that a change in the machine's load falls on both. Each round appends
#   ours <live> <ns per particle> <us per update>    and    love <live> <round> <ns per particle> <us per update>
for round in $(seq "$repetitions"); do
  "$bin" --benchmark_filter='BM_ParticleUpdate' --benchmark_format=csv 2>"$work/ours.err" |
    awk -F, '$1 ~ /^"BM_ParticleUpdate\/[0-9]+"$/ {
        n = $1; gsub(/"|BM_ParticleUpdate\//, "", n)
        us = $3 * ($5 == "ns" ? 0.001 : $5 == "ms" ? 1000 : 1)
        printf "ours %d %.4f %.3f\n", n, $12 * 1e9, us }' >>"$work/ours.txt" ||
    { cat "$work/ours.err" >&2; exit 1; }
  xvfb-run -a love "$here/love" 1 >>"$work/love.txt" 2>"$work/love.err" || { cat "$work/love.err" >&2; exit 1; }
done

median() {  # median of column $3 of the lines of file $1 for $2 live particles
  awk -v n="$2" -v c="$3" '$2 == n { print $c }' "$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

printf '%8s | %20s %10s | %16s %10s | %s\n' live "wordlark ns/particle" us/update "LOVE ns/particle" us/update ratio
ratio=""
for n in 1000 10000 100000; do
  ns=$(median "$work/ours.txt" "$n" 3) || { echo "love_compare: bench_particles gave no result for $n" >&2; exit 1; }
  us=$(median "$work/ours.txt" "$n" 4)
  love_ns=$(median "$work/love.txt" "$n" 4) || { echo "love_compare: LOVE gave no result for $n" >&2; exit 1; }
  love_us=$(median "$work/love.txt" "$n" 5)
  r=$(awk -v a="$love_ns" -v b="$ns" 'BEGIN { printf "%.1f", a / b }')
  printf '%8d | %20.2f %10.1f | %16.2f %10.1f | %s\n' "$n" "$ns" "$us" "$love_ns" "$love_us" "$r"
  [ "$n" = 100000 ] && ratio=$r
done
echo "particles: $ratio x LOVE"
