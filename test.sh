#!/usr/bin/env bash
# Installs what is missing, checks the host's C++ (format, include graph) and
# the UI's folder graph, builds, runs clang-tidy, and runs every test: host
# suites (plain and under AddressSanitizer + UndefinedBehaviorSanitizer), the
# fuzzers, the UI checks, and the end-to-end tests of the real app under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --install-only

# The cheap checks come first, so a stray format or include fails in seconds.
echo "== C++ format"
scripts/check-format.sh
echo "== include graph"
scripts/check-include-graph.sh
echo "== UI folder graph"
node --test --test-reporter=dot scripts/check-ui-cycles.test.mjs
scripts/check-ui-cycles.mjs

scripts/setup.sh

# clang-tidy reads the build's compile commands, so it comes after the build.
echo "== clang-tidy"
scripts/check-tidy.sh

echo "== host tests"
(cd build && ctest --output-on-failure -j2)

echo "== host tests under sanitizers"
cmake -S . -B build-asan -DLUMVAR_SANITIZE=ON -DLUMVAR_BUILD_APP=OFF -DLUMVAR_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$(nproc)"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2)

echo "== fuzzers, 30 s each from their saved corpus"
scripts/fuzz.sh 30

echo "== UI checks"
(cd ui && npm run --silent check)

echo "== end-to-end tests"
# In-memory GSettings keep the machine's own desktop preferences (a dark
# colour scheme, say) out of the tests, for the app and for the portal the
# private session bus starts.
(cd e2e && GSETTINGS_BACKEND=memory xvfb-run -a -s "-screen 0 1400x1000x24" dbus-run-session -- npm test --silent)
