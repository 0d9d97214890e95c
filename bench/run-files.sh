#!/bin/sh
# Builds the file-query benchmark in build-bench and runs it; arguments go to
# the benchmark (--entries N, --runs N, --keep).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$ROOT" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build-bench" -j2 --target files_bench
exec "$ROOT/build-bench/bench/files_bench" "$@"
