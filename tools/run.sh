#!/usr/bin/env bash
# Starts the app in a window, pointed at a local ranking service on loopback. Without a display, says so
# and takes the screenshot tour instead.
#
# The service keeps the players of this user's data folder, so every `make run` of the user shares one:
# the first starts it on a free port, later ones find it and say so, and whoever leaves last stops it.
# Its log only ever grows.
set -u
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display found (DISPLAY is not set): running the headless screenshot tour instead"
  exec bash "$here/tools/tour.sh" "$build"
fi
data=${XDG_DATA_HOME:-$HOME/.local/share}/wordlark-rankd
rankd="$here/$build/wordlark-rankd"
url_file="$data/run.url"   # the address of the running service
pid_file="$data/run.pid"   # its process
users="$data/run.users"    # one file per app that uses it
url=""
mkdir -p "$data/run.users"

# The recorded service is still running (and the number was not handed to another program since).
alive() { [ -f "$pid_file" ] && grep -qa wordlark-rankd "/proc/$(cat "$pid_file")/cmdline" 2>/dev/null; }

start_service() {
  local out="$data/run.$$.out"
  echo "---- $(date '+%F %T') started by make run (pid $$)" >>"$data/rankd.log"
  "$rankd" --listen "127.0.0.1:${WORDLARK_RANKD_PORT:-0}" --data "$data" >"$out" 2>>"$data/rankd.log" 8>&- &
  local pid=$!
  local port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$out" 2>/dev/null)
    [ -n "$port" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$out" >>"$data/rankd.log" 2>/dev/null
  rm -f "$out"
  if [ -z "$port" ]; then
    kill "$pid" 2>/dev/null
    echo "the ranking service did not start (see $data/rankd.log): the ranking board shows its saved list"
    return
  fi
  echo "$pid" >"$pid_file"
  url="http://127.0.0.1:$port/"
  echo "$url" >"$url_file"
  echo "ranking service started at $url (log: $data/rankd.log)"
}

leave() {
  exec 8>"$data/run.lock"
  flock 8
  rm -f "$users/$$"
  if [ -z "$(ls -A "$users" 2>/dev/null)" ] && alive; then
    kill "$(cat "$pid_file")" 2>/dev/null
    rm -f "$pid_file" "$url_file"
  fi
}

if [ -x "$rankd" ]; then
  (
    flock 8
    if alive && [ -s "$url_file" ]; then
      echo "sharing the ranking service that another Wordlark started at $(cat "$url_file") (pid $(cat "$pid_file")):" \
        "both windows see the same players, and it stops when the last of them closes"
    else
      rm -f "$users"/*
      start_service
    fi
    : >"$users/$$"
  ) 8>"$data/run.lock"
  [ -s "$url_file" ] && alive && url=$(cat "$url_file")
  trap leave EXIT
fi
"$here/$build/wordlark" --resources "$here/assets" ${url:+--ranking-url "$url"} "$@"
