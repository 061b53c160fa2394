#!/usr/bin/env bash
# Throughput and latency of wordlark-rankd's two public reads under wrk on loopback, next to two
# baselines measured in the same run on the same machine:
#   player_rank.php  vs  Redis ZREVRANK (redis-benchmark) on a sorted set of the same players
#   ranking_all.php  vs  nginx serving a static file with the same bytes as the ranking answer
# at 100,000 and 1,000,000 players (seeded by the service's bulk loader, not through HTTP).
#
# Usage: bench/rankd/run.sh [BUILD_DIR]      (default: build-server, built here when missing)
# Environment: RANKD_BENCH_SECONDS (5), RANKD_BENCH_ROUNDS (3), RANKD_BENCH_CONNECTIONS (32),
#              RANKD_BENCH_THREADS (4), RANKD_BENCH_PLAYERS ("100000 1000000").
# Every figure is the median of the rounds; a ratio is the median of the per-round ratios.
# Ends with: rankd: rank N.NN x redis, list N.NN x nginx, rank p99 N.NN ms @1M
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build-server}"
seconds="${RANKD_BENCH_SECONDS:-5}"
connections="${RANKD_BENCH_CONNECTIONS:-32}"
client_threads="${RANKD_BENCH_THREADS:-4}"
rounds="${RANKD_BENCH_ROUNDS:-3}"
read -r -a sizes <<<"${RANKD_BENCH_PLAYERS:-100000 1000000}"

# --- packages ---------------------------------------------------------------------------------
need=()
command -v wrk >/dev/null || need+=(wrk)
command -v redis-server >/dev/null || need+=(redis-server)
command -v redis-benchmark >/dev/null || need+=(redis-tools)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx)
command -v curl >/dev/null || need+=(curl)
if [ ${#need[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "bench: installing ${need[*]}"
    $sudo apt-get install -y --no-install-recommends "${need[@]}" >/dev/null 2>&1 ||
        { $sudo apt-get update >/dev/null && $sudo apt-get install -y --no-install-recommends "${need[@]}" >/dev/null; }
fi
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"

# --- the service ------------------------------------------------------------------------------
rankd="$build/wordlark-rankd"
if [ ! -x "$rankd" ]; then
    cmake -S "$root/server" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRANKD_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target wordlark-rankd -j "$(nproc)" >/dev/null
fi

source "$root/bench/rankd/common.sh"
open_workspace rankd-bench

# redis-benchmark runs a request count, not a time: size it from a short warm-up.
run_redis() {
    local port="$1" member="$2" warmup rate
    warmup=$(redis-benchmark -p "$port" -c "$connections" --threads "$client_threads" -n 20000 --csv \
        ZREVRANK ranking "$member" | awk -F',' 'NR == 2 { gsub(/"/, "", $2); printf "%.0f", $2 }')
    rate=${warmup:-100000}
    redis-benchmark -p "$port" -c "$connections" --threads "$client_threads" -n $((rate * seconds)) --csv \
        ZREVRANK ranking "$member" |
        awk -F',' 'NR == 2 { for (i = 1; i <= NF; i++) gsub(/"/, "", $i); printf "%.0f %s %s\n", $2, $5, $7 }'
}

declare -A result
for players in "${sizes[@]}"; do
    echo "bench: $players players"
    data="$work/rankd-$players"
    "$rankd" --data "$data" --seed-players "$players" --seed 1 2>/dev/null
    probe=$((players / 2))   # a player in the middle of the ranking

    # wordlark-rankd with its default settings, the request log going to a file.
    start_rankd "$work/rankd.out" "$work/rankd-$players.log" --data "$data"
    base="$rankd_url"
    curl -sf "$base/ranking_all.php?" >"$work/ranking_all.json"
    result[list_bytes,$players]=$(wc -c <"$work/ranking_all.json")

    # Redis: the same players as members of one sorted set, with the same scores.
    redis_port="$(free_port)"
    redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no --daemonize no \
        --logfile "$work/redis.log" &
    redis_pid=$!
    pids+=("$redis_pid")
    wait_for_port "$redis_port"
    awk -v n="$players" 'BEGIN {
        srand(1)
        for (i = 1; i <= n; i += 1000) {
            line = "ZADD ranking"
            for (j = i; j < i + 1000 && j <= n; j++) line = line " " int(rand() * 1000000) " p" j
            print line
        }
    }' | redis-cli -p "$redis_port" --pipe >/dev/null

    # nginx: the ranking answer's bytes as a static file.
    nginx_port="$(free_port)"
    mkdir -p "$work/nginx/www"
    cp "$work/ranking_all.json" "$work/nginx/www/ranking_all.json"
    start_nginx "$nginx_port" "$work/nginx" "root $work/nginx/www;"

    # Each round measures every pair back to back, so a busy moment of the machine hits both sides.
    : >"$work/rounds"
    for round in $(seq "$rounds"); do
        read -r rank_rps rank_p50 rank_p99 < <(run_wrk "$base/player_rank.php?&playerid=$probe")
        read -r redis_rps redis_p50 redis_p99 < <(run_redis "$redis_port" "p$probe")
        read -r list_rps list_p50 list_p99 < <(run_wrk "$base/ranking_all.php?")
        read -r nginx_rps nginx_p50 nginx_p99 < <(run_wrk "http://127.0.0.1:$nginx_port/ranking_all.json")
        echo "bench:   round $round: rank $rank_rps/s, redis $redis_rps/s, list $list_rps/s, nginx $nginx_rps/s"
        echo "$rank_rps $rank_p50 $rank_p99 $redis_rps $redis_p99 $list_rps $list_p50 $list_p99 $nginx_rps $nginx_p99" \
            >>"$work/rounds"
    done
    column=1
    for name in rank_rps rank_p50 rank_p99 redis_rps redis_p99 list_rps list_p50 list_p99 nginx_rps nginx_p99; do
        result[$name,$players]=$(awk -v c=$column '{ print $c }' "$work/rounds" | median)
        column=$((column + 1))
    done
    result[rank_ratio,$players]=$(awk '{ print ($4 > 0 ? $1 / $4 : 0) }' "$work/rounds" | median)
    result[list_ratio,$players]=$(awk '{ print ($9 > 0 ? $6 / $9 : 0) }' "$work/rounds" | median)

    redis-cli -p "$redis_port" shutdown nosave >/dev/null 2>&1 || true
    stop "$redis_pid"
    stop "$nginx_pid"
    stop "$rankd_pid"
    rm -rf "$data" "$work/nginx"
done

two() { awk -v v="$1" 'BEGIN { printf "%.2f", v }'; }

echo
echo "wordlark-rankd against baselines: medians of $rounds rounds of ${seconds}s each," \
    "$connections connections, $client_threads client threads, $(nproc) cores"
printf '%-9s %-26s %12s %9s %9s   %-22s %12s %9s %7s\n' players request "rankd req/s" "p50 ms" "p99 ms" baseline "req/s" "p99 ms" ratio
for players in "${sizes[@]}"; do
    printf '%-9s %-26s %12s %9s %9s   %-22s %12s %9s %7s\n' "$players" "player_rank.php" \
        "${result[rank_rps,$players]}" "${result[rank_p50,$players]}" "${result[rank_p99,$players]}" \
        "redis ZREVRANK" "${result[redis_rps,$players]}" "${result[redis_p99,$players]}" \
        "$(two "${result[rank_ratio,$players]}")"
    printf '%-9s %-26s %12s %9s %9s   %-22s %12s %9s %7s\n' "" "ranking_all.php (${result[list_bytes,$players]} B)" \
        "${result[list_rps,$players]}" "${result[list_p50,$players]}" "${result[list_p99,$players]}" \
        "nginx static file" "${result[nginx_rps,$players]}" "${result[nginx_p99,$players]}" \
        "$(two "${result[list_ratio,$players]}")"
done
largest="${sizes[-1]}"
label="@$((largest / 1000))k"
[ "$largest" -ne 1000000 ] || label="@1M"
echo "rankd: rank $(two "${result[rank_ratio,$largest]}") x redis, list $(two "${result[list_ratio,$largest]}") x nginx," \
    "rank p99 $(two "${result[rank_p99,$largest]}") ms $label"
