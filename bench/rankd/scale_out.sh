#!/usr/bin/env bash
# Three wordlark-rankd instances over PostgreSQL + Redis against one, behind nginx, three machines
# simulated on one: every instance pinned to its own two cores, PostgreSQL, Redis, nginx and wrk to
# cores of their own. Rank requests and score submissions of registered players, each as requests
# per second through nginx with one instance and with three.
#
# Usage: bench/rankd/scale_out.sh BUILD_DIR     Environment: RANKD_BENCH_SECONDS (5)
# Needs 15 cores for the layout below; with fewer it says so and measures nothing.
# Ends with: rankd-scale: rank N.NN x, scores N.NN x (3 instances against 1)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:?build folder}"
seconds="${RANKD_BENCH_SECONDS:-5}"
rankd="$build/wordlark-rankd"
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
pg_bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [ "$(nproc)" -lt 15 ]; then
    echo "rankd-scale: not measured (needs 15 cores, have $(nproc))"
    exit 0
fi
instance_cpus=("0,1" "2,3" "4,5")
pg_cpus="6,7" redis_cpus="8" nginx_cpus="9-11" wrk_cpus="12-14"

source "$root/bench/rankd/common.sh"
open_workspace rankd-scale
as_server_user=()
[ "$(id -u)" -ne 0 ] || { as_server_user=(runuser -u nobody --); chown nobody "$work"; }
workspace_cleanup() {
    [ ! -d "$work/pg" ] || "${as_server_user[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true
}

# PostgreSQL as it would run in production (fsync on), through a Unix socket in the work folder.
"${as_server_user[@]}" "$pg_bin/initdb" -D "$work/pg" -U rankd --auth=trust -E UTF8 >/dev/null
"${as_server_user[@]}" taskset -c "$pg_cpus" "$pg_bin/pg_ctl" -D "$work/pg" -w -l "$work/pg.log" \
    -o "-k $work -c listen_addresses='' -c max_connections=300" start >/dev/null
pg_url="postgres:///postgres?host=$work&user=rankd"
taskset -c "$redis_cpus" redis-server --port 0 --unixsocket "$work/redis.sock" --unixsocketperm 700 --save "" \
    --appendonly no --daemonize no --logfile "$work/redis.log" &
redis_pid=$!
pids+=("$redis_pid")
until redis-cli -s "$work/redis.sock" ping >/dev/null 2>&1; do sleep 0.05; done
storage=(--storage "$pg_url" --ranking "redis+unix://$work/redis.sock" --registrations-per-hour 0)

"$rankd" --storage "$pg_url" --ranking "redis+unix://$work/redis.sock" --seed-players 100000 --seed 1 2>/dev/null

# start_balancer NAME SERVERS: nginx on $nginx_port in front of the upstream NAME of SERVERS
# ("server HOST:PORT;" lines), with kept-alive connections to them.
start_balancer() {
    nginx_port="$(free_port)"
    rm -rf "$work/nginx"
    # One worker per core nginx has: more would only take turns on them.
    nginx_workers=3 nginx_connections=4096 start_nginx "$nginx_port" "$work/nginx" \
        "location / { proxy_pass http://$1; proxy_http_version 1.1; proxy_set_header Connection \"\"; }" \
        "upstream $1 { $2 keepalive 256; }"
}

# start_instances N: N instances, each on its own cores, and nginx in front of them on $nginx_port.
start_instances() {
    local count="$1" upstream="" i
    instance_pids=()
    instance_urls=()
    used_instance_cpus="$(IFS=,; echo "${instance_cpus[*]:0:$count}")"
    for ((i = 0; i < count; i++)); do
        rankd_cpus="${instance_cpus[$i]}" start_rankd "$work/rankd-$i.out" "$work/rankd-$i.log" "${storage[@]}"
        instance_pids+=("$rankd_pid")
        instance_urls+=("$rankd_url")
        upstream+="server ${rankd_url#http://};"
    done
    start_balancer rankd "$upstream"
}

# measure_direct SCRIPT: sets $rate to the requests per second of the instances asked directly, without
# nginx: one wrk process per instance, each with its share of wrk's cores and connections.
measure_direct() {
    local count="${#instance_urls[@]}" i
    local -a wrk_cores wrk_pids=()
    IFS=, read -r -a wrk_cores <<<"$(echo "$wrk_cpus" | awk -F- '{ for (c = $1; c <= $2; c++) printf "%s%d", (c > $1 ? "," : ""), c }')"
    for ((i = 0; i < count; i++)); do
        local cores="$wrk_cpus" threads=3
        [ "$count" -eq 1 ] || { cores="${wrk_cores[$i]}"; threads=1; }
        taskset -c "$cores" wrk -t"$threads" -c$((96 / count)) -d"${seconds}s" -s "$1" "${instance_urls[$i]}/" -- "$i" \
            >"$work/direct-$i.out" &
        wrk_pids+=("$!")
    done
    for pid in "${wrk_pids[@]}"; do wait "$pid"; done
    rate=$(cat "$work"/direct-*.out | awk '/Non-2xx/ { bad = $NF } $1 == "Requests/sec:" { rps += $2 }
        END { if (bad > 0) { print "bench: non-2xx answers" > "/dev/stderr"; exit 1 } printf "%.0f\n", rps }')
    rm -f "$work"/direct-*.out
}

stop_instances() {
    stop "$nginx_pid"
    for pid in "${instance_pids[@]}"; do stop "$pid"; done
}

# busy_ticks CPU_LIST -> busy and total clock ticks of those cores so far (from /proc/stat)
busy_ticks() {
    awk -v list="$1" 'BEGIN {
            n = split(list, parts, ",")
            for (i = 1; i <= n; i++) {
                if (split(parts[i], range, "-") == 2) { for (c = range[1]; c <= range[2]; c++) want["cpu" c] = 1 }
                else want["cpu" parts[i]] = 1
            }
        }
        ($1 in want) { idle += $5 + $6; for (i = 2; i <= NF; i++) total += $i }
        END { print total - idle, total }' /proc/stat
}
# busy_percent BEFORE AFTER -> how busy the cores were in between, in % of all of them
busy_percent() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); printf "%.0f", 100 * (y[1] - x[1]) / (y[2] - x[2] + 1e-9) }'; }

# measure SCRIPT: sets $rate to the requests per second through nginx (SCRIPT empty: plain GET /) and
# $busy to how busy each part's cores were meanwhile
measure() {
    local before_pg before_redis before_nginx before_instances
    before_pg=$(busy_ticks "$pg_cpus") before_redis=$(busy_ticks "$redis_cpus")
    before_nginx=$(busy_ticks "$nginx_cpus") before_instances=$(busy_ticks "$used_instance_cpus")
    rate=$(taskset -c "$wrk_cpus" wrk -t3 -c96 -d"${seconds}s" ${1:+-s "$1"} "http://127.0.0.1:$nginx_port/" |
        awk '/Non-2xx/ { bad = $NF } $1 == "Requests/sec:" { rps = $2 }
             END { if (bad > 0) { print "bench: non-2xx answers" > "/dev/stderr"; exit 1 } printf "%.0f\n", rps }')
    busy="instances $(busy_percent "$before_instances" "$(busy_ticks "$used_instance_cpus")") %,"
    busy+=" nginx $(busy_percent "$before_nginx" "$(busy_ticks "$nginx_cpus")") %,"
    busy+=" PostgreSQL $(busy_percent "$before_pg" "$(busy_ticks "$pg_cpus")") %,"
    busy+=" Redis $(busy_percent "$before_redis" "$(busy_ticks "$redis_cpus")") %"
}

# What nginx alone carries on its cores: proxying to one and to three trivial upstreams (an nginx
# answering a constant, on the instances' cores), as the ceiling of the figures below.
declare -A ceiling
for count in 1 3; do
    upstream=""
    upstream_pids=()
    for ((i = 0; i < count; i++)); do
        port="$(free_port)"
        nginx_cpus="${instance_cpus[$i]}" nginx_workers=2 start_nginx "$port" "$work/trivial-$i" \
            "location / { default_type text/plain; return 200 \"7\"; }"
        upstream_pids+=("$nginx_pid")
        upstream+="server 127.0.0.1:$port;"
    done
    start_balancer trivial "$upstream"
    used_instance_cpus="$(IFS=,; echo "${instance_cpus[*]:0:$count}")"
    measure ""
    ceiling[$count]=$rate
    echo "bench: nginx to $count trivial upstream(s): ${ceiling[$count]} req/s ($busy busy)"
    stop "$nginx_pid"
    for pid in "${upstream_pids[@]}"; do stop "$pid"; done
done

start_instances 1
python3 "$root/bench/rankd/register.py" 127.0.0.1 "${rankd_url##*:}" 2000 "$work/players"
declare -A rps redis_busy direct
# Redis's CPU time so far in clock ticks (user + system), to see whether the shared Redis is the limit.
redis_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$redis_pid/stat"; }
for count in 1 3; do
    [ "$count" -eq 1 ] || start_instances "$count"
    redis_before=$(redis_cpu_ticks)
    measure "$work/players-ranks.lua"
    rps[rank,$count]=$rate
    redis_busy[$count]=$(awk -v a="$redis_before" -v b="$(redis_cpu_ticks)" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN { printf "%.0f", 100 * (b - a) / hz / s }')
    echo "bench: $count instance(s): rank ${rps[rank,$count]} req/s (Redis busy ${redis_busy[$count]} % of its core;" \
        "cores busy: $busy)"
    measure "$work/players-scores.lua"
    rps[scores,$count]=$rate
    echo "bench: $count instance(s): scores ${rps[scores,$count]} req/s (cores busy: $busy)"
    measure_direct "$work/players-ranks.lua"
    direct[rank,$count]=$rate
    measure_direct "$work/players-scores.lua"
    direct[scores,$count]=$rate
    echo "bench: $count instance(s) without nginx: rank ${direct[rank,$count]} req/s, scores ${direct[scores,$count]} req/s"
    stop_instances
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "rankd-scale: rank $(ratio "${rps[rank,3]}" "${rps[rank,1]}") x, scores $(ratio "${rps[scores,3]}" "${rps[scores,1]}") x" \
    "(3 instances against 1: rank ${rps[rank,3]} / ${rps[rank,1]} req/s, scores ${rps[scores,3]} / ${rps[scores,1]} req/s;" \
    "Redis busy ${redis_busy[3]} / ${redis_busy[1]} % of its core on ranks;" \
    "nginx to trivial upstreams: ${ceiling[3]} / ${ceiling[1]} req/s;" \
    "without nginx: rank $(ratio "${direct[rank,3]}" "${direct[rank,1]}") x, scores $(ratio "${direct[scores,3]}" "${direct[scores,1]}") x)"
