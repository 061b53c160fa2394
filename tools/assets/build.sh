#!/usr/bin/env bash
# Rebuilds the resource folder assets/ from the sources in tools/assets/.
# Installs what it needs first (deps.sh). Deterministic: a second run changes no byte.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

bash "$here/deps.sh"
mkdir -p /tmp/build-assets
# Debian's own interpreter: the Python modules come from Debian packages
/usr/bin/python3 "$here/build.py" "$root/assets"
