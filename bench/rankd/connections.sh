#!/usr/bin/env bash
# Normal requests beside connections that hold the server: wordlark-rankd next to nginx under the same
# load, on loopback. For each of no load, 2,000 idle kept-alive connections and 500 clients sending
# their header one byte a second (bench/rankd/hold.py), a few connections ask wordlark-rankd for a rank
# and nginx for a static file; then 2,000 busy connections at once (past the old front's cliff of 64),
# and the service's memory under header bombs (8 connections of 64 MiB of header lines each).
#
# Usage: bench/rankd/connections.sh BUILD_DIR     Environment: RANKD_BENCH_SECONDS (5)
# Ends with: rankd-connections: idle p99 A ms (nginx B), slow p99 C ms (nginx D), ...
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:?build folder}"
seconds="${RANKD_BENCH_SECONDS:-5}"
rankd="$build/wordlark-rankd"
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
hold="$root/bench/rankd/hold.py"
ulimit -n "$(ulimit -Hn)"

source "$root/bench/rankd/common.sh"
open_workspace rankd-connections

"$rankd" --data "$work/data" --seed-players 100000 --seed 1 2>/dev/null
start_rankd "$work/rankd.out" "$work/rankd.log" --data "$work/data" --registrations-per-hour 0
rank_url="$rankd_url/player_rank.php?&playerid=5000"
mkdir -p "$work/nginx/www"
curl -sf "$rankd_url/ranking_all.php?" >"$work/nginx/www/ranking_all.json"
nginx_port="$(free_port)"
nginx_connections=8192
start_nginx "$nginx_port" "$work/nginx" "root $work/nginx/www;"
static_url="http://127.0.0.1:$nginx_port/ranking_all.json"

# measure_beside KIND COUNT URL PORT PATH -> "p50 p99" of 4 connections asking URL while hold.py holds
measure_beside() {
    local kind="$1" count="$2" url="$3" port="$4" path="$5" holder
    if [ "$kind" = none ]; then
        client_threads=1 connections=4 run_wrk "$url" | awk '{ print $2, $3 }'
        return
    fi
    python3 "$hold" "$kind" 127.0.0.1 "$port" "$path" "$count" $((seconds + 4)) >"$work/hold.out" &
    holder=$!
    until grep -q holding "$work/hold.out" 2>/dev/null; do sleep 0.1; done
    sleep 1
    client_threads=1 connections=4 run_wrk "$url" | awk '{ print $2, $3 }'
    wait "$holder" || true
}

rankd_port="${rankd_url##*:}"
declare -A p99 p50
for load in "none 0" "idle 2000" "slow 500"; do
    read -r kind count <<<"$load"
    read -r p50[rankd,$kind] p99[rankd,$kind] < <(measure_beside "$kind" "$count" "$rank_url" "$rankd_port" \
        "/player_rank.php?&playerid=5000")
    read -r p50[nginx,$kind] p99[nginx,$kind] < <(measure_beside "$kind" "$count" "$static_url" "$nginx_port" \
        "/ranking_all.json")
    echo "bench: $kind $count: rankd p50 ${p50[rankd,$kind]} p99 ${p99[rankd,$kind]} ms," \
        "nginx p50 ${p50[nginx,$kind]} p99 ${p99[nginx,$kind]} ms"
done

read -r busy_rps busy_p50 busy_p99 < <(client_threads=4 connections=2000 run_wrk "$rank_url")
read -r nginx_busy_rps nginx_busy_p50 nginx_busy_p99 < <(client_threads=4 connections=2000 run_wrk "$static_url")
echo "bench: 2000 busy connections: rankd $busy_rps req/s p99 $busy_p99 ms, nginx $nginx_busy_rps req/s p99 $nginx_busy_p99 ms"

kib() { awk -v k="$1" '$1 == k ":" { print $2 }' "/proc/$rankd_pid/status"; }
before=$(kib VmRSS)
python3 "$hold" bomb 127.0.0.1 "$rankd_port" 8 64
peak=$(kib VmHWM)
sleep 1
after=$(kib VmRSS)
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
echo "bench: header bombs 8 x 64 MiB: rss $(mb "$before") MB before, peak $(mb "$peak") MB, $(mb "$after") MB after"

echo
printf '%-34s %14s %14s\n' "normal request beside" "rankd p50/p99" "nginx p50/p99"
for kind in none idle slow; do
    printf '%-34s %14s %14s\n' "$kind" "${p50[rankd,$kind]}/${p99[rankd,$kind]}" "${p50[nginx,$kind]}/${p99[nginx,$kind]}"
done
echo "rankd-connections: idle2000 p99 ${p99[rankd,idle]} ms (nginx ${p99[nginx,idle]}), slow500 p99 ${p99[rankd,slow]} ms" \
    "(nginx ${p99[nginx,slow]}), c2000 $busy_rps req/s p99 $busy_p99 ms (nginx $nginx_busy_rps), header bomb peak" \
    "$(mb "$peak") MB, $(mb "$after") MB after"
