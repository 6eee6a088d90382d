#!/usr/bin/env bash
# Sets up and runs every test of Quire: the unit, screen, end-to-end (tmux and
# a real XTerm) and browser tests of the web edition in a normal build, the
# same but the browser's again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzz targets for a short while. After
# the normal build, scripts/lint.sh reports on the code's format and checks.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

echo "== build and test (the web edition's browser tests included)"
QUIRE_SETUP_WEB=1 scripts/setup.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== lint (a report: the code is not yet in the format, so findings do not fail the run)"
scripts/lint.sh build

echo "== sanitizers"
scripts/setup.sh build-asan -DQUIRE_SANITIZE=ON -DQUIRE_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz"
CXX=clang++ scripts/setup.sh build-fuzz -DQUIRE_FUZZ=ON
mkdir -p build-fuzz/corpus
for target in build-fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  "$target" -max_total_time="${QUIRE_FUZZ_SECONDS:-30}" -print_final_stats=0 build-fuzz/corpus tests/fuzz/seeds 2>&1 | tail -n 3
done
echo "== all tests passed"
