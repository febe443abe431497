#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from the layout of .clang-format, naming the files.
# Usage: scripts/check-format.sh        (fix with: clang-format -i FILE...)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
# One run over every file; its complaints start with "file:line:col: error:".
if ! report="$(clang-format --dry-run -Werror "${files[@]}" 2>&1)"; then
  printf 'not in the layout of .clang-format (clang-format -i fixes it):\n' >&2
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "${#files[@]} files in the layout of .clang-format"
