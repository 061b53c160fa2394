#!/usr/bin/env bash
# Runs the benchmarks and prints one summary table.
set -u
build=${1:-build-release}
here=$(cd "$(dirname "$0")/.." && pwd)
for b in "$here/$build"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 || echo "$(basename "$b") failed"
done
[ -f "$here/bench/rankd/run.sh" ] && bash "$here/bench/rankd/run.sh" "$here/$build"
