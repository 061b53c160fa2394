#!/usr/bin/env bash
# The web page over HTTPS as it is deployed: Debian's nginx with server/deploy/wordlark-nginx.conf
# ends TLS with a certificate from a throwaway authority, in front of wordlark-rankd --web, and
# Chromium, trusting that authority, loads the page and speaks the protocol on the same origin.
#   tests/server/tls/run.sh RANKD [WEB_DIR]    (exit 77: skipped, something it needs is missing)
set -eu
rankd=${1:?the wordlark-rankd program}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
web=${2:-${WORDLARK_WEB_DIR:-$root/build-web}}
site_name=wordlark.example.org

skip() { echo "page over TLS skipped: $*"; exit 77; }
for program in nginx openssl node npm; do
  command -v "$program" >/dev/null || [ -x "/usr/sbin/$program" ] || skip "$program is not installed (tools/deps.sh --test --web)"
done
[ -f "$web/index.html" ] && ls "$web"/*.wasm >/dev/null 2>&1 || skip "$web has no page (make web-build builds it)"

# puppeteer-core as tests/web pins it.
bash "$root/tests/web/install.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_for_port() {
  for _ in $(seq 1 3000); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.01
  done
  return 1
}

bash "$root/tests/server/support/throwaway_ca.sh" "$work/tls" "$site_name"

mkfifo "$work/out"
"$rankd" --listen 127.0.0.1:0 --data "$work/data" --web "$web" --trusted-proxy 127.0.0.1 >"$work/out" 2>"$work/rankd.log" &
pids+=($!)
read -r line <"$work/out"
rankd_port=${line##*:}
[ -n "$rankd_port" ] || { cat "$work/rankd.log"; exit 1; }

# The site file as shipped, moved onto loopback ports, the certificate and both upstream lines.
https_port=$(free_port)
http_port=$(free_port)
mkdir -p "$work/nginx/sites-enabled" "$work/nginx/tmp"
sed -e "s|listen 80;|listen 127.0.0.1:$http_port;|" -e "s|listen \[::\]:80;||" \
    -e "s|listen 443 ssl http2;|listen 127.0.0.1:$https_port ssl http2;|" -e "s|listen \[::\]:443 ssl http2;||" \
    -e "s|server 127.0.0.1:808[12]|server 127.0.0.1:$rankd_port|" \
    -e "s|/etc/ssl/wordlark/|$work/tls/|" -e "s|/var/www/acme|$work/acme|" \
    "$root/server/deploy/wordlark-nginx.conf" >"$work/nginx/sites-enabled/wordlark"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat >"$work/nginx/nginx.conf" <<CONF
$user_line
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 256; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log $work/nginx/access.log;
    client_body_temp_path $work/nginx/tmp;
    proxy_temp_path $work/nginx/tmp;
    fastcgi_temp_path $work/nginx/tmp;
    uwsgi_temp_path $work/nginx/tmp;
    scgi_temp_path $work/nginx/tmp;
    include $work/nginx/sites-enabled/*;
}
CONF
nginx=$(command -v nginx || echo /usr/sbin/nginx)
"$nginx" -t -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>/dev/null
"$nginx" -c "$work/nginx/nginx.conf" -p "$work/nginx" &
pids+=($!)
wait_for_port "$https_port" || { cat "$work/nginx/error.log"; exit 1; }

# Chromium trusts the authority by its public key (the certificate chain nginx sends carries it).
spki=$(openssl x509 -in "$work/tls/ca.pem" -pubkey -noout | openssl pkey -pubin -outform der |
       openssl dgst -sha256 -binary | base64)
SITE="https://$site_name:$https_port" SITE_NAME="$site_name" CA_SPKI="$spki" \
  node "$here/page_over_tls.mjs" || { echo "--- rankd log"; tail -20 "$work/rankd.log"; exit 1; }
