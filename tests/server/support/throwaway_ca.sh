#!/usr/bin/env bash
# throwaway_ca.sh DIR NAME: a certificate authority made for one test run and a certificate for NAME
# signed by it, in DIR: ca.pem (the authority to trust), fullchain.pem (the site's certificate and
# the authority's) and privkey.pem (the site's key), as nginx takes them.
set -euo pipefail
dir="$1" name="$2"
mkdir -p "$dir"
cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Wordlark throwaway authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout privkey.pem -out site.csr -subj "/CN=$name" 2>/dev/null
printf 'subjectAltName=DNS:%s\nextendedKeyUsage=serverAuth\nbasicConstraints=critical,CA:FALSE\n' "$name" >site.ext
openssl x509 -req -in site.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out site.pem -days 2 -extfile site.ext 2>/dev/null
cat site.pem ca.pem >fullchain.pem
chmod 600 privkey.pem ca.key
