#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the host, the benchmarks or the
# packaging differs from what clang-format makes of it (the repository's
# .clang-format). `scripts/check-format.sh --fix` rewrites them in place.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(find host bench packaging -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format for every file; its diagnostics start with the file name.
mapfile -t unformatted < <(clang-format --dry-run --Werror "${files[@]}" 2>&1 |
  sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error: .*clang-format-violations.*/\1/p' | sort -u)
if ((${#unformatted[@]})); then
  echo "Not formatted as .clang-format asks (scripts/check-format.sh --fix rewrites them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "clang-format: ${#files[@]} files formatted."
