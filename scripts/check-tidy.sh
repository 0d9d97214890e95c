#!/usr/bin/env bash
# Runs clang-tidy (the repository's .clang-tidy, where every warning is an
# error) over the host's own C++ sources, a file per core, using the compile
# commands of the build in build/. Generated sources (the packed UI table, the
# icon) are left out: they are written by tools, not by us.
# clang-tidy 22, not Debian's default 14: 14 runs every check over all of
# GTK's and WebKit's headers as well, which made this step six times slower.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}

if [ ! -f "$build/compile_commands.json" ]; then
  echo "clang-tidy needs $build/compile_commands.json; configure the build first (scripts/setup.sh)." >&2
  exit 1
fi
if ! command -v run-clang-tidy-22 >/dev/null 2>&1; then
  echo "clang-tidy 22 is missing; scripts/setup.sh --install-only installs it." >&2
  exit 1
fi
log=$build/clang-tidy.log
if ! run-clang-tidy-22 -quiet -j "$(nproc)" -p "$build" "^$root/(host|bench|packaging)/.*\\.cpp\$" >"$log" 2>&1; then
  # The findings with their source lines, without the per-file command lines
  # and counts of warnings suppressed in system headers.
  grep -vE '^clang-tidy|warnings? generated\.$|^Suppressed|^Use -header-filter' "$log" >&2 || true
  echo "clang-tidy found problems (the whole output: $log)." >&2
  exit 1
fi
echo "clang-tidy: no findings."
