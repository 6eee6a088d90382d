#!/usr/bin/env bash
# Sets up and runs every test of Quire: the unit, screen and end-to-end tests
# in a normal build and again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the book fuzzer for a short while.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

echo "== build and test"
scripts/setup.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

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

# ---- The web edition: Emscripten, Chromium and puppeteer-core installed, the
# web reader and build/handbook.html built, the browser tests run. ----
echo "== web edition"
QUIRE_SETUP_WEB=1 scripts/setup.sh build
ctest --test-dir build --output-on-failure -j "$jobs" -L web
echo "== web edition tests passed"
