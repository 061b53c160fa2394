#!/usr/bin/env bash
# Fails when a C++ file of ours is not formatted as .clang-format says; prints the files and how to mend.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
command -v clang-format >/dev/null || { echo "format check: clang-format is not installed (tools/deps.sh --test)"; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src server tests bench tools -name '*.cpp' -o -name '*.h')
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "format check: ${#bad[@]} file(s) not formatted as .clang-format says:"
  printf '  %s\n' "${bad[@]}"
  echo "mend with: clang-format -i FILE..."
  exit 1
fi
echo "format check: ${#files[@]} files formatted"
