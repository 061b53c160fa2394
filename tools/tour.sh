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
"$here/$build/wordlark" --headless --seed 7 --documents "$docs" --resources "$here/assets" \
  --ranking-url "http://127.0.0.1:9/" --script "$here/tools/tour.script" --trace "$out/trace.jsonl" >"$out/console.txt"
shots=$(ls "$out"/*.png 2>/dev/null | grep -v contact_sheet.png || true)
if [ -n "$shots" ] && [ -x "$here/$build/wordlark-contact-sheet" ]; then
  "$here/$build/wordlark-contact-sheet" "$out/contact_sheet.png" "$here/assets/fonts/regular.ttf" 5 $shots || true
fi
echo "screenshots written to $out:"
ls "$out"/*.png | sed 's/^/  /'
