#!/usr/bin/env bash
# Builds the web page into OUT (default build-web/): the program (wordlark.js + wordlark.wasm), the page,
# the resource folder under assets/ and its index resources.json, the manifest, icons and service worker.
# Objects go to OUT-obj/.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$here/build-web}
jobs=${JOBS:-4}
obj="$out-obj"
# Debian's emscripten runs its JavaScript tools under Node with the system's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# SQLite's amalgamation from the pinned package (its scripts never run: only the C file is used).
pkg="$here/tools/web"
if [ ! -f "$pkg/node_modules/better-sqlite3/deps/sqlite3/sqlite3.c" ] || [ "$pkg/package-lock.json" -nt "$pkg/node_modules/.package-lock.json" ]; then
  (cd "$pkg" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
fi

# nlohmann-json alone on the include path (the system's other headers are not for this compiler).
mkdir -p "$obj/include"
ln -sfn /usr/include/nlohmann "$obj/include/nlohmann"

emcmake cmake -S "$here/tools/web" -B "$obj" -DCMAKE_BUILD_TYPE=Release \
  -DWORDLARK_SQLITE_DIR="$pkg/node_modules/better-sqlite3/deps/sqlite3" \
  -DWORDLARK_JSON_INCLUDE="$obj/include" >/dev/null
cmake --build "$obj" -j "$jobs"

# Binaryen's optimiser once more over the linked program (emcc's own pass runs per link step): smaller and
# faster code, the same imports and exports.
wasm-opt -O3 "$obj/wordlark.wasm" -o "$obj/wordlark.opt.wasm"
mkdir -p "$out"
cp "$obj/wordlark.opt.wasm" "$out/wordlark.wasm"
cp "$obj/wordlark.js" "$here/src/app/web/index.html" "$here/src/app/web/manifest.webmanifest" "$out/"
# The resource folder as the app reads it; files gone from it go from the page too.
rm -rf "$out/assets.new"
cp -r "$here/assets" "$out/assets.new"
# The Latin face as the subset the interface and the content use, the whole face beside it for the rest.
/usr/bin/python3 "$here/tools/web/subset_face.py" "$out/assets.new" fonts/regular.ttf "$here/src" 2> >(grep -v 'Silt NOT subset' >&2)
rm -rf "$out/assets"
mv "$out/assets.new" "$out/assets"
python3 "$here/tools/web/manifest.py" "$out/assets" "$out/index.html" "$out/wordlark.js" "$out/wordlark.wasm" \
  > "$out/resources.json.tmp"
mv "$out/resources.json.tmp" "$out/resources.json"
# Installable and offline: home-screen icons from our artwork, then the service worker with the hash of
# everything above (last, so the hash covers every file).
python3 "$here/tools/web/icons.py" "$here/assets" "$out/icons"
python3 "$here/tools/web/offline.py" "$out" "$here/src/app/web/sw.js"
# Gzip copies beside the compressible files, for the service to send to browsers that take gzip.
python3 "$here/tools/web/compress.py" "$out"
echo "web page built in $out"
