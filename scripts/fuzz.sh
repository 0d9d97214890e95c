#!/usr/bin/env bash
# Builds the fuzzers with clang (build-fuzz/) and runs each for SECONDS,
# starting from its committed seed corpus (host/fuzz/corpus/NAME, only read)
# and the working corpus it grew before (build-fuzz/corpus/NAME). Stops at the
# first finding, leaving the input in build-fuzz/findings/.
# Usage: scripts/fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS}

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -DLUMVAR_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMVAR_BUILD_APP=OFF -DLUMVAR_BUILD_TESTS=OFF -DLUMVAR_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_call_message fuzz_asset_request

mkdir -p build-fuzz/findings
for name in call_message asset_request; do
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  log=build-fuzz/fuzz_$name.log
  echo "-- fuzz_$name for ${seconds}s"
  # Inputs over 64 KiB say nothing new about either decoder and only slow it.
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/host/fuzz/fuzz_$name" "$corpus" "host/fuzz/corpus/$name" \
    -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/findings/ >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz_$name found a failure; the input is in build-fuzz/findings/" >&2
    exit 1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  units=$(find "$corpus" -type f | wc -l)
  bytes=$(du -sb "$corpus" | cut -f1)
  echo "fuzz_$name: ${execs} runs, ${rate} execs/s, corpus ${units} inputs (${bytes} bytes), no finding"
done
