#!/usr/bin/env bash
# The particle update, side by side with LOVE 11.4's ParticleSystem on the same workload (see
# particles_bench.cpp and love/main.lua): cost per particle and per update with 1,000, 10,000 and 100,000
# live particles, medians of the repetitions, and the ratio. The last line is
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

for tool in love xvfb-run python3; do
  command -v "$tool" >/dev/null || { echo "love_compare: $tool is missing (tools/deps.sh --bench)" >&2; exit 1; }
done
if [ ! -x "$bin" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWORDLARK_BENCH=ON >/dev/null
  cmake --build "$build" -j 3 --target bench_particles >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" --benchmark_filter='BM_ParticleUpdate' --benchmark_repetitions="$repetitions" \
  --benchmark_format=json >"$work/ours.json" 2>"$work/ours.err" ||
  { cat "$work/ours.err" >&2; exit 1; }
xvfb-run -a love "$here/love" "$repetitions" >"$work/love.txt" 2>"$work/love.err" ||
  { cat "$work/love.err" >&2; exit 1; }

python3 - "$work/ours.json" "$work/love.txt" <<'PY'
import json, statistics, sys

ours, love = {}, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration" or not b["name"].startswith("BM_ParticleUpdate/"):
        continue
    n = int(b["name"].split("/")[1])
    to_us = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    ours.setdefault(n, []).append((b["per_particle"] * 1e9, b["real_time"] * to_us))
for line in open(sys.argv[2]):
    parts = line.split()
    if len(parts) == 5 and parts[0] == "love":
        love.setdefault(int(parts[1]), []).append((float(parts[3]), float(parts[4])))

sizes = sorted(set(ours) & set(love))
if 100000 not in sizes:
    sys.exit("love_compare: no measurement at 100,000 particles")
med = lambda runs, k: statistics.median(r[k] for r in runs)
print(f"{'live':>8} | {'wordlark ns/particle':>20} {'us/update':>10} | {'LOVE ns/particle':>16} {'us/update':>10} | ratio")
ratio = 0.0
for n in sizes:
    o, l = ours[n], love[n]
    r = med(l, 0) / med(o, 0)
    if n == 100000:
        ratio = r
    print(f"{n:>8} | {med(o, 0):>20.2f} {med(o, 1):>10.1f} | {med(l, 0):>16.2f} {med(l, 1):>10.1f} | {r:.1f}")
print(f"particles: {ratio:.1f} x LOVE")
PY
