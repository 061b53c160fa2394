#!/usr/bin/env bash
# Installs everything the resource pipeline needs: Debian packages and the pinned npm packages.
# Usage: deps.sh [--measure]   (--measure adds the recogniser, the other voices measure_speech.py compares and
#                               the app's own sound library, through which measure_shipped.py plays the files)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

packages=(
  librsvg2-bin          # rsvg-convert: SVG -> PNG
  pngquant optipng      # PNG optimisation
  sox                   # pitch lift of the speech voice
  lame ffmpeg           # MP3 / AAC encoding, decode checks
  flite                 # offline speech synthesis
  python3 python3-numpy python3-scipy python3-pil python3-fonttools
  fonts-comfortaa       # bold.ttf and the bitmap font source
  fonts-sil-andika      # regular.ttf
  fonts-noto-cjk        # Chinese subsets (TC and SC faces)
  fonts-noto-core       # Thai and Arabic faces for players' names
  iso-codes             # ISO 3166-1 country codes and names
)
# node and npm: Debian's, unless a node that ships its own npm is installed already
if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi
if [[ "${1:-}" == "--measure" ]]; then
  packages+=(pocketsphinx pocketsphinx-en-us espeak-ng festival festvox-kallpc16k festvox-kdlpc16k
             festvox-us-slt-hts freetts g++ libsdl2-mixer-dev)
fi

sudo_cmd=()
if [[ "$(id -u)" != "0" ]]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if (( ${#missing[@]} )); then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd "$here"
npm ci --no-audit --no-fund --loglevel=error
