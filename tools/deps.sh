#!/usr/bin/env bash
# Installs the Debian packages that building and running need (only the missing ones); with --test also
# what the tests need, with --bench also what the benchmarks need.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev libx11-dev libasound2-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  iso-codes
  zenity  # the file chooser the desktop camera falls back on without a webcam
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji  # full faces for names in every script
)
# The ranking service: its HTTP front (Boost) and its PostgreSQL and Redis clients.
packages+=(libboost-dev libpq-dev libhiredis-dev)
for group in "$@"; do
  case "$group" in
    # The throwaway PostgreSQL and Redis servers of the service's scale-out tests; a system font family the
    # font table tests find by name.
    --test) packages+=(clang clang-format libclang-rt-dev libgtest-dev libgmock-dev xvfb xauth xdotool
                       postgresql redis-server fonts-dejavu-core
                       firefox-esr webkit2gtk-driver pulseaudio
                       sqlite3 nginx openssl curl systemd) ;;  # the service's backup, deployment and TLS tests
    --bench) packages+=(libgtest-dev libgmock-dev libbenchmark-dev postgresql redis-server redis-tools nginx wrk love xvfb xauth xdotool
                      python3 curl) ;;
    # The web build (make web) and the browser tests: Debian's emscripten with its JavaScript tools'
    # parser, npm for the pinned packages, and a browser; the release's size steps: binaryen's wasm-opt,
    # brotli copies, the Latin face subset by fonttools' pyftsubset.
    # (npm comes with some builds of nodejs: Debian's own only where it is missing.)
    --web)
      packages+=(emscripten node-acorn nodejs python3 chromium binaryen brotli fonttools)
      command -v npm >/dev/null 2>&1 || packages+=(npm)
      ;;
    *) echo "deps.sh: unknown group $group (--test, --bench, --web)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
