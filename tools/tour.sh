#!/usr/bin/env bash
# Runs every screen headless and writes PNG screenshots (and a contact sheet) to build/tour/.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/$build/tour"
rm -rf "$out"
mkdir -p "$out"
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
cd "$out"
# A local ranking service, when built, so the board and the profile show a registered player; the
# grown-up's answer is recorded beforehand (board and photo) so the tour reaches it.
url="http://127.0.0.1:9/"
if [ -x "$here/$build/wordlark-rankd" ]; then
  mkdir -p "$docs/rankd"
  # Other players on the board, made up by the service's bulk loader.
  "$here/$build/wordlark-rankd" --data "$docs/rankd" --seed-players 40 --seed 7 >/dev/null 2>&1 || true
  "$here/$build/wordlark-rankd" --listen 127.0.0.1:0 --data "$docs/rankd" >"$docs/rankd.out" 2>/dev/null &
  rankd=$!
  trap 'kill $rankd 2>/dev/null; rm -rf "$docs"' EXIT
  for _ in $(seq 50); do grep -q listening "$docs/rankd.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$docs/rankd.out")
  [ -n "$port" ] && url="http://127.0.0.1:$port/"
fi
WORDLARK_CONSENT=board WORDLARK_CONSENT_PHOTO=on WORDLARK_CAMERA_PICTURE="$here/assets/images/bg_star@2x.jpg" \
"$here/$build/wordlark" --headless --seed 7 --documents "$docs" --resources "$here/assets" \
  --ranking-url "$url" --script "$here/tools/tour.script" --trace "$out/trace.jsonl" >"$out/console.txt"
shots=$(ls "$out"/*.png 2>/dev/null | grep -v contact_sheet.png || true)
if [ -n "$shots" ] && [ -x "$here/$build/wordlark-contact-sheet" ]; then
  "$here/$build/wordlark-contact-sheet" "$out/contact_sheet.png" "$here/assets/fonts/regular.ttf" 5 $shots || true
fi
echo "screenshots written to $out:"
ls "$out"/*.png | sed 's/^/  /'
