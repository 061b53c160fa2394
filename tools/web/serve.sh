#!/usr/bin/env bash
# Serves the web page and the ranking protocol from one origin: `wordlark-rankd --web SITE`, on loopback
# by default (WORDLARK_WEB_LISTEN=0.0.0.0:8643 to let a phone on the same network in). Prints the address;
# Ctrl-C stops it.
set -u
build=${1:-build}
site=${2:-build-web}
here=$(cd "$(dirname "$0")/../.." && pwd)
listen=${WORDLARK_WEB_LISTEN:-127.0.0.1:8643}
data=${XDG_DATA_HOME:-$HOME/.local/share}/wordlark-rankd
rankd="$here/$build/wordlark-rankd"
mkdir -p "$data"
if [ -x "$rankd" ] && "$rankd" --help 2>&1 | grep -q -- "--web"; then
  echo "Wordlark on the web: http://$listen/"
  [ "${listen%%:*}" = "0.0.0.0" ] && echo "  from a phone on the same network: http://$(hostname -I 2>/dev/null | awk '{print $1}'):${listen##*:}/"
  exec "$rankd" --listen "$listen" --data "$data" --web "$here/$site"
fi
# A ranking service without --web: the page alone from a static server (its board stays offline).
echo "wordlark-rankd cannot serve a web folder here; serving the page alone"
echo "Wordlark on the web: http://$listen/"
cd "$here/$site" && exec python3 -m http.server "${listen##*:}" --bind "${listen%:*}"
