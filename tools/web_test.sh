#!/usr/bin/env bash
# The browser tests of the web build (tests/web/): Debian's Chromium driven by the pinned puppeteer-core,
# against a local wordlark-rankd serving build-web/ on a free loopback port.
#   tools/web_test.sh compare BUILD   the screenshot comparison's own tests (no browser, no page)
#   tools/web_test.sh browser BUILD   the child's visit and the native-versus-browser pictures
#   tools/web_test.sh offline BUILD   installable and offline, and the phone's ways (safe area, sound, waits)
#   tools/web_test.sh firefox BUILD   the child's visit on the phone in Firefox ESR (WebDriver BiDi)
#   tools/web_test.sh webkit BUILD    the child's visit on the phone in WebKitGTK (WebKitWebDriver)
# BUILD holds wordlark and wordlark-rankd. Exits 77 (skipped) when what a part needs is not there.
set -eu
what=${1:?compare, browser, offline, firefox or webkit}
build=${2:?build folder}
here=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in /*) ;; *) build="$here/$build" ;; esac
web=${WORDLARK_WEB_DIR:-$here/build-web}
cd "$here/tests/web"

if ! command -v node >/dev/null; then
  echo "browser tests skipped: node is not installed (tools/deps.sh installs it)"
  exit 77
fi

# puppeteer-core as pinned in the lock file, installed again only when the lock file changed.
install_modules() {
  if ! command -v npm >/dev/null; then
    echo "browser tests skipped: npm is not installed"
    exit 77
  fi
  bash "$here/tests/web/install.sh"
}

case "$what" in
  compare)
    exec node --test compare.test.mjs
    ;;
  browser|offline|firefox|webkit)
    if ! ls "$web"/*.wasm >/dev/null 2>&1 || [ ! -f "$web/index.html" ]; then
      echo "browser tests skipped: $web has no page (make web builds it)"
      exit 77
    fi
    install_modules
    export WORDLARK_WEB_DIR="$web"
    export WORDLARK_RANKD="$build/wordlark-rankd"
    export WORDLARK_NATIVE="$build/wordlark"
    export WORDLARK_WEB_OUT="$build/web-shots"
    [ "$what" = offline ] && exec node --test --test-concurrency=1 offline.test.mjs phone.test.mjs keyboard.test.mjs parent.test.mjs
    if [ "$what" = firefox ] || [ "$what" = webkit ]; then
      # Each in a window on an Xvfb display of its own, beside a PulseAudio null sink (tests/web/lib/engines.mjs).
      need="Xvfb pulseaudio"
      [ "$what" = firefox ] && need="$need ${WORDLARK_FIREFOX:-firefox-esr}"
      [ "$what" = webkit ] && need="$need ${WORDLARK_WEBKIT_DRIVER:-WebKitWebDriver}"
      for program in $need; do
        if ! command -v "$program" >/dev/null; then
          echo "browser tests skipped: $program is not installed (tools/deps.sh --test installs it)"
          exit 77
        fi
      done
      WORDLARK_ENGINE=$what exec node --test engines.test.mjs
    fi
    exec node --test --test-concurrency=2 visit.test.mjs shots.test.mjs
    ;;
  *)
    echo "usage: tools/web_test.sh compare|browser|offline|firefox|webkit BUILD" >&2
    exit 2
    ;;
esac
