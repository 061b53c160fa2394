#!/usr/bin/env bash
# Starts the app in a window, pointed at a local ranking service on loopback. Without a display, says so
# and takes the screenshot tour instead.
#
# The service keeps the players of this user's data folder, so every `make run` and `make web` of the user
# shares one (tools/service.sh): the first starts it on a free port, later ones find it and say so, and
# whoever leaves last stops it. Its log only ever grows.
set -u
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display found (DISPLAY is not set): running the headless screenshot tour instead"
  exec bash "$here/tools/tour.sh" "$build"
fi
SERVICE_BUILD=$build
. "$here/tools/service.sh"
if service_join "make run" "127.0.0.1:${WORDLARK_RANKD_PORT:-0}"; then
  trap service_leave EXIT
  if [ "$service_shared" = 1 ]; then
    echo "sharing the ranking service at $service_url that ${service_started_by:-another Wordlark} started" \
      "(pid $(cat "$service_data/run.pid")): both see the same players, and it stops when the last of them closes"
  else
    echo "ranking service started at $service_url (log: $service_log)"
  fi
elif [ -x "$here/$build/wordlark-rankd" ]; then
  echo "the ranking service did not start (see $service_log): the ranking board shows its saved list"
fi
"$here/$build/wordlark" --resources "$here/assets" ${service_url:+--ranking-url "$service_url"} "$@"
