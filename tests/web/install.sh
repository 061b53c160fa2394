#!/usr/bin/env bash
# Installs the browser tests' pinned npm packages (tests/web/package-lock.json) when the lock file changed
# since the last install. Several suites start at once under ctest: the first installs while the others
# wait for it, so no suite reads a half-written node_modules.
set -eu
cd "$(dirname "$0")"
exec 9>.install.lock
flock 9
if [ -f node_modules/.package-lock.json ] && cmp -s package-lock.json node_modules/.wordlark-lock; then exit 0; fi
npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null
cp package-lock.json node_modules/.wordlark-lock
