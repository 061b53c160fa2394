#!/usr/bin/env bash
# Static files under --web at many connections: wordlark-rankd beside nginx serving the same file from
# the same folder, in the same run, with the same wrk load (kept-alive connections asking for it again
# and again). The goal: p99 within 2 x nginx's at 10,000 connections.
#
# Usage: bench/rankd/files.sh BUILD_DIR     Environment: RANKD_BENCH_SECONDS (5), RANKD_FILE_KIB (64)
# Ends with: rankd-files: c5000 p99 A ms (nginx B), c10000 p99 C ms (nginx D, E x)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:?build folder}"
seconds="${RANKD_BENCH_SECONDS:-5}"
file_kib="${RANKD_FILE_KIB:-64}"
rankd="$build/wordlark-rankd"
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
ulimit -n "$(ulimit -Hn)"

source "$root/bench/rankd/common.sh"
open_workspace rankd-files

mkdir -p "$work/www"
head -c $((file_kib * 1024)) /dev/urandom >"$work/www/app.wasm"
echo '<!doctype html><title>Wordlark</title>' >"$work/www/index.html"
chmod -R a+rX "$work/www"

start_rankd "$work/rankd.out" "$work/rankd.log" --data "$work/data" --web "$work/www" --max-connections 12000 \
    --idle-seconds 60
nginx_port="$(free_port)"
nginx_connections=12000
start_nginx "$nginx_port" "$work/nginx" "root $work/www;"

declare -A p99 p50 rps
for count in 5000 10000; do
    read -r rps[rankd,$count] p50[rankd,$count] p99[rankd,$count] < <(client_threads=4 connections=$count \
        run_wrk "$rankd_url/app.wasm")
    read -r rps[nginx,$count] p50[nginx,$count] p99[nginx,$count] < <(client_threads=4 connections=$count \
        run_wrk "http://127.0.0.1:$nginx_port/app.wasm")
    echo "bench: $count connections, ${file_kib} KiB file: rankd ${rps[rankd,$count]} req/s p50" \
        "${p50[rankd,$count]} p99 ${p99[rankd,$count]} ms; nginx ${rps[nginx,$count]} req/s p50" \
        "${p50[nginx,$count]} p99 ${p99[nginx,$count]} ms"
done
ratio=$(awk -v a="${p99[rankd,10000]}" -v b="${p99[nginx,10000]}" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
echo "rankd-files: c5000 p99 ${p99[rankd,5000]} ms (nginx ${p99[nginx,5000]}), c10000 p99 ${p99[rankd,10000]} ms" \
    "(nginx ${p99[nginx,10000]}, $ratio x)"
