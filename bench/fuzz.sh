#!/usr/bin/env bash
# Runs each fuzzer for ten minutes (see scripts/fuzz.sh) and prints, per
# fuzzer, the runs, execs/s and the size of the corpus it reached.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/fuzz.sh "${1:-600}"
