#!/usr/bin/env bash
# Serves the web page and the ranking protocol from one origin: `wordlark-rankd --web build-web/`, on
# loopback by default (WORDLARK_WEB_LISTEN=0.0.0.0:8643 to let a phone on the same network in). It is the
# same service that `make run` uses (tools/service.sh): a running one is shared, and the last to stop ends
# it. Prints the address and errors only; the request log goes to the log file. Ctrl-C stops it.
set -u
build=${1:-build}
site=${2:-build-web}
here=$(cd "$(dirname "$0")/../.." && pwd)
listen=${WORDLARK_WEB_LISTEN:-127.0.0.1:8643}
rankd="$here/$build/wordlark-rankd"
if [ "$site" != build-web ] || ! { [ -x "$rankd" ] && "$rankd" --help 2>&1 | grep -q -- "--web"; }; then
  # A ranking service without --web, or another folder: the page alone from a static server (its board
  # stays offline).
  echo "serving the page alone from $site (its ranking board stays offline)"
  echo "Wordlark on the web: http://$listen/"
  cd "$here/$site" && exec python3 -m http.server "${listen##*:}" --bind "${listen%:*}" 2>/dev/null
fi
SERVICE_BUILD=$build
. "$here/tools/service.sh"
if ! service_join "make web" "$listen"; then
  echo "wordlark-rankd did not start on $listen; the end of its log ($service_log):" >&2
  tail -n 5 "$service_log" >&2
  exit 1
fi
trap service_leave EXIT
trap 'exit 0' INT TERM
if [ "$service_shared" = 1 ]; then
  echo "Wordlark on the web: $service_url (a running service shared with ${service_started_by:-another Wordlark}," \
    "which started it: the page is ${service_started_by##* in }/build-web)"
  if [ -n "${WORDLARK_WEB_LISTEN:-}" ] && [ "http://$listen/" != "$service_url" ]; then
    echo "not on $listen: the service of this data folder is already running; stop it first to serve there" >&2
  fi
else
  echo "Wordlark on the web: $service_url"
fi
[ "${listen%%:*}" = "0.0.0.0" ] && [ "$service_shared" = 0 ] &&
  echo "  from a phone on the same network: http://$(hostname -I 2>/dev/null | awk '{print $1}'):${listen##*:}/"
echo "  (request log: $service_log; Ctrl-C stops)"
# The service's own messages (everything it says but the request lines) while it serves.
tail -n 0 -F --pid=$$ "$service_log" 2>/dev/null | grep --line-buffered '^wordlark-rankd: ' |
  grep --line-buffered -v ' players in ' >&2 &
while service_alive; do sleep 1; done
echo "the ranking service stopped (see $service_log)" >&2
exit 1
