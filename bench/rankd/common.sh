# Helpers shared by the ranking service's benchmark scripts (sourced; they set $client_threads,
# $connections and $seconds first).

# open_workspace NAME: a fresh folder $work under /tmp (readable by nginx's workers, which drop root), an
# empty $pids, and an exit trap that stops every process in $pids, calls workspace_cleanup when the
# script defines one, and removes the folder.
open_workspace() {
    work="$(mktemp -d "/tmp/$1.XXXXXX")"
    chmod 755 "$work"
    pids=()
    trap close_workspace EXIT
}

close_workspace() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    ! declare -F workspace_cleanup >/dev/null || workspace_cleanup
    rm -rf "$work"
}

# A loopback port nobody listens on.
free_port() {
    local port
    while true; do
        port=$((20000 + RANDOM % 20000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return
        fi
    done
}

wait_for_port() {
    local port="$1" tries=0
    until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || { echo "bench: nothing listens on $port" >&2; exit 1; }
        sleep 0.05
    done
}

# wrk URL -> "requests_per_second p50_ms p99_ms"
run_wrk() {
    wrk -t"$client_threads" -c"$connections" -d"${seconds}s" --latency "$1" | awk -v url="$1" '
        function ms(v) {
            if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000
            if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0
            if (v ~ /s$/)  return substr(v, 1, length(v) - 1) * 1000
            return v + 0
        }
        $1 == "50%" { p50 = ms($2) }
        $1 == "99%" { p99 = ms($2) }
        $1 == "Requests/sec:" { rps = $2 }
        /Non-2xx/ { bad = $NF }
        END {
            if (bad > 0) { print "bench: non-2xx answers from " url > "/dev/stderr"; exit 1 }
            printf "%.0f %.3f %.3f\n", rps, p50, p99
        }'
}

# The median of numbers given one per line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# start_nginx PORT DIR SERVER_LINES [HTTP_LINES]: nginx in the foreground with its files under DIR and
# one server on 127.0.0.1:PORT holding SERVER_LINES (HTTP_LINES go beside it, e.g. an upstream); sets
# $nginx_pid and adds it to $pids. $nginx_cpus pins it with taskset.
# $nginx_connections (default 1024) is each worker's connection limit, $nginx_workers (default auto:
# one per core of the machine) the number of workers.
start_nginx() {
    local port="$1" dir="$2" lines="$3" http_lines="${4:-}"
    mkdir -p "$dir/tmp"
    chmod -R a+rX "$dir"
    cat >"$dir/nginx.conf" <<CONF
worker_processes ${nginx_workers:-auto};
worker_rlimit_nofile 65536;
daemon off;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections ${nginx_connections:-1024}; }
http {
    access_log off;
    keepalive_requests 1000;
    client_body_temp_path $dir/tmp;
    proxy_temp_path $dir/tmp;
    fastcgi_temp_path $dir/tmp;
    uwsgi_temp_path $dir/tmp;
    scgi_temp_path $dir/tmp;
    types { application/json json; }
    $http_lines
    server {
        listen 127.0.0.1:$port;
        $lines
    }
}
CONF
    ${nginx_cpus:+taskset -c "$nginx_cpus"} "$nginx_bin" -c "$dir/nginx.conf" -p "$dir" 2>>"$dir/error.log" &
    nginx_pid=$!
    pids+=("$nginx_pid")
    wait_for_port "$port"
}

# start_rankd OUT_FILE LOG_FILE ARGS...: the service on a free loopback port; sets $rankd_pid and
# $rankd_url (http://127.0.0.1:PORT) and adds it to $pids. $rankd_cpus pins it with taskset.
start_rankd() {
    local out="$1" log="$2"
    shift 2
    ${rankd_cpus:+taskset -c "$rankd_cpus"} "$rankd" --listen 127.0.0.1:0 "$@" >"$out" 2>"$log" &
    rankd_pid=$!
    pids+=("$rankd_pid")
    until grep -q '^listening on' "$out" 2>/dev/null; do
        kill -0 "$rankd_pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
        sleep 0.05
    done
    rankd_url="http://127.0.0.1:$(sed -n 's/^listening on 127\.0\.0\.1://p' "$out")"
}
