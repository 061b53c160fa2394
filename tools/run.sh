#!/usr/bin/env bash
# Starts a local ranking service on loopback and the app in a window pointed at it. Without a display,
# says so and takes the screenshot tour instead.
set -u
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display found (DISPLAY is not set): running the headless screenshot tour instead"
  exec bash "$here/tools/tour.sh" "$build"
fi
port=${WORDLARK_RANKD_PORT:-8642}
data=${XDG_DATA_HOME:-$HOME/.local/share}/wordlark-rankd
rankd_pid=""
if [ -x "$here/$build/wordlark-rankd" ]; then
  mkdir -p "$data"
  "$here/$build/wordlark-rankd" --listen "127.0.0.1:$port" --data "$data" >/dev/null 2>"$data/rankd.log" &
  rankd_pid=$!
  trap '[ -n "$rankd_pid" ] && kill "$rankd_pid" 2>/dev/null' EXIT
fi
"$here/$build/wordlark" --resources "$here/assets" --ranking-url "http://127.0.0.1:$port/" "$@"
