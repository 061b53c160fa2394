#!/usr/bin/env bash
# The web build's benchmarks (web_bench.mjs, offline_bench.mjs, lighthouse_bench.mjs) against a local
# wordlark-rankd serving build-web/.
set -u
build=${1:?build folder}
here=$(cd "$(dirname "$0")/../.." && pwd)
web=${WORDLARK_WEB_DIR:-$here/build-web}
if ! ls "$web"/*.wasm >/dev/null 2>&1; then
  echo "web: not measured ($web has no page; make web builds it)"
  exit 0
fi
(cd "$here/tests/web" && { [ -d node_modules/puppeteer-core ] || npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null; })
WORDLARK_WEB_DIR="$web" WORDLARK_RANKD="$build/wordlark-rankd" node "$here/bench/web/web_bench.mjs"
# Time to the first menu frame on a mobile network, first and repeat visit.
WORDLARK_WEB_DIR="$web" WORDLARK_RANKD="$build/wordlark-rankd" node "$here/bench/web/offline_bench.mjs"
# Lighthouse's mobile audit of the page the service serves (the pinned lighthouse in bench/web/).
(cd "$here/bench/web" && { [ -d node_modules/lighthouse ] && cmp -s package-lock.json node_modules/.wordlark-lock ||
  { npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null && cp package-lock.json node_modules/.wordlark-lock; }; })
WORDLARK_WEB_DIR="$web" WORDLARK_RANKD="$build/wordlark-rankd" node "$here/bench/web/lighthouse_bench.mjs"
