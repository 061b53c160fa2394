#!/usr/bin/env bash
# Builds the web page into OUT (default build-web/): the program, the page, the resource folder under
# assets/ and its index resources.json, the manifest, icons and service worker. It is the root
# CMakeLists.txt's web platform (tools/web/page.cmake): objects and the steps' records go to OUT-obj/,
# and a build with nothing changed does nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$here/build-web}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
jobs=${JOBS:-4}
obj="$out-obj"
# Debian's emscripten runs its JavaScript tools under Node with the system's acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# SQLite's amalgamation from the pinned package (its scripts never run: only the C file is used).
pkg="$here/tools/web"
if [ ! -f "$pkg/node_modules/better-sqlite3/deps/sqlite3/sqlite3.c" ] || [ "$pkg/package-lock.json" -nt "$pkg/node_modules/.package-lock.json" ]; then
  (cd "$pkg" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
fi

# Configured once; the build itself configures again when a CMakeLists or a globbed folder changed.
sqlite="$pkg/node_modules/better-sqlite3/deps/sqlite3"
if [ ! -f "$obj/CMakeCache.txt" ] || ! grep -qxF "WORDLARK_WEB_OUT:PATH=$out" "$obj/CMakeCache.txt" ||
   ! grep -qxF "WORDLARK_SQLITE_DIR:PATH=$sqlite" "$obj/CMakeCache.txt"; then
  emcmake cmake -S "$here" -B "$obj" -DCMAKE_BUILD_TYPE=Release -DWORDLARK_SQLITE_DIR="$sqlite" \
    -DWORDLARK_WEB_OUT="$out" >/dev/null
fi
cmake --build "$obj" -j "$jobs"
echo "web page built in $out"
