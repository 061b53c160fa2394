# The local ranking service of this user's data folder, shared by every `make run` and `make web` of the
# user (sourced by tools/run.sh and tools/web/serve.sh). The first to come starts it, later ones find it and
# use the same one, and whoever leaves last stops it. It always serves the page in build-web/ of the checkout
# that started it beside the protocol, so a page opened later finds it there. Its request log and its
# messages go to the log file, which only ever grows.
#
#   service_join WHO LISTEN   joins (or starts, on LISTEN, host:port with port 0 for a free one); sets
#                             service_url ("" when there is none), service_shared (1 when it was running)
#                             and service_started_by; returns 1 when there is no service to use
#   service_leave             leaves it (stops it when no one else uses it)
service_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
service_data=${XDG_DATA_HOME:-$HOME/.local/share}/wordlark-rankd
service_log="$service_data/rankd.log"
service_url=""
service_shared=0
service_started_by=""
_service_url_file="$service_data/run.url" # the address of the running service
_service_pid_file="$service_data/run.pid" # its process
_service_by_file="$service_data/run.by"   # which command started it, and from which checkout
_service_users="$service_data/run.users"  # one file per command that uses it
_service_lock="$service_data/run.lock"

# The recorded service is still running (and the number was not handed to another program since).
service_alive() { [ -f "$_service_pid_file" ] && grep -qa wordlark-rankd "/proc/$(cat "$_service_pid_file")/cmdline" 2>/dev/null; }

# Starts the service on LISTEN; its standard output (the bound address) and errors go to the log.
_service_start() {
  local rankd=$1 who=$2 listen=$3 web="$service_root/build-web"
  local out="$service_data/run.$$.out"
  mkdir -p "$web"
  echo "---- $(date '+%F %T') started by $who (pid $$)" >>"$service_log"
  # In a session of its own: a Ctrl-C in one terminal does not stop the service the others still use.
  setsid "$rankd" --listen "$listen" --data "$service_data" --web "$web" >"$out" 2>>"$service_log" 8>&- &
  local pid=$!
  local port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$out" 2>/dev/null)
    [ -n "$port" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$out" >>"$service_log" 2>/dev/null
  rm -f "$out"
  if [ -z "$port" ]; then
    kill "$pid" 2>/dev/null
    return 1
  fi
  local host=${listen%:*}
  [ "$host" = "0.0.0.0" ] && host=127.0.0.1
  echo "$pid" >"$_service_pid_file"
  echo "http://$host:$port/" >"$_service_url_file"
  echo "$who in $service_root" >"$_service_by_file"
}

service_join() {
  local who=$1 listen=$2 rankd="$service_root/${SERVICE_BUILD:-build}/wordlark-rankd"
  mkdir -p "$_service_users"
  [ -x "$rankd" ] || return 1
  exec 8>"$_service_lock"
  flock 8
  if service_alive && [ -s "$_service_url_file" ]; then
    service_shared=1
  else
    rm -f "$_service_users"/* "$_service_by_file"
    if ! _service_start "$rankd" "$who" "$listen"; then
      exec 8>&-
      return 1
    fi
  fi
  : >"$_service_users/$$"
  service_url=$(cat "$_service_url_file")
  service_started_by=$(cat "$_service_by_file" 2>/dev/null)
  exec 8>&-
  return 0
}

service_leave() {
  [ -n "$service_url" ] || return 0
  exec 8>"$_service_lock"
  flock 8
  rm -f "$_service_users/$$"
  if [ -z "$(ls -A "$_service_users" 2>/dev/null)" ] && service_alive; then
    kill "$(cat "$_service_pid_file")" 2>/dev/null
    rm -f "$_service_pid_file" "$_service_url_file" "$_service_by_file"
  fi
  exec 8>&-
  service_url=""
}
