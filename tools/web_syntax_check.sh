#!/usr/bin/env bash
# Compiles the engine's model and the app (everything but the backends and the programs that wire them)
# with the web toolchain, syntax only, so code the web build cannot take is caught on the desktop.
# Usage: web_syntax_check.sh SOURCES_FILE (one source a line: the engine's and the app's targets' sources,
# written by the root CMakeLists.txt). Exit 77 (skipped) when the web toolchain is not installed.
set -eu
sources=${1:?the file listing the sources}
here=$(cd "$(dirname "$0")/.." && pwd)
command -v em++ >/dev/null || { echo "em++ not installed: skipped"; exit 77; }
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
includes=$(mktemp -d)
trap 'rm -rf "$includes"' EXIT
# Only the two headers the model needs from the system; the rest of /usr/include is the host's C library.
ln -s /usr/include/nlohmann "$includes/nlohmann"
ln -s /usr/include/sqlite3.h "$includes/sqlite3.h"
cd "$here"
grep -v '^$' "$sources" | sort | xargs -P "${JOBS:-4}" -n 4 em++ -std=c++20 -fexceptions -Isrc -I"$includes" -fsyntax-only
echo "the model and the app compile for the web"
