#!/usr/bin/env bash
# Sets up and runs every test of Quire: the unit, screen, end-to-end (tmux and
# a real XTerm) and browser tests of the web edition in a normal build, the
# same but the browser's again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for its share of the fuzz
# time (QUIRE_FUZZ_SECONDS, 90 in all by default), telling the coverage
# (edges) each reached. The normal build's tests include the layer check
# (e2e.layer_check runs scripts/check_layers.sh over the tree, which fails
# when a file includes a header of a layer above its own); after them,
# scripts/lint.sh --check fails the run when a product file leaves
# .clang-format's layout, has a clang-tidy finding or a function over 60
# lines.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

echo "== build and test (the web edition's browser tests included)"
QUIRE_SETUP_WEB=1 scripts/setup.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== lint: the product code in .clang-format's layout, clean of clang-tidy's checks, no function over 60 lines"
scripts/lint.sh --check build

echo "== sanitizers"
scripts/setup.sh build-asan -DQUIRE_SANITIZE=ON -DQUIRE_BENCH=OFF
# The layer check reads the sources, which the sanitizers do not change: it
# ran with the normal build.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^e2e\.layer_check$'

echo "== fuzz"
CXX=clang++ scripts/setup.sh build-fuzz -DQUIRE_FUZZ=ON
fuzz_targets=()
for target in build-fuzz/fuzz_*; do
  [ -x "$target" ] && fuzz_targets+=("$target")
done
# QUIRE_FUZZ_SECONDS is the fuzz time of all targets together, shared evenly.
fuzz_total=${QUIRE_FUZZ_SECONDS:-90}
fuzz_share=$(( fuzz_total / ${#fuzz_targets[@]} ))
[ "$fuzz_share" -ge 1 ] || fuzz_share=1
mkdir -p build-fuzz/artifacts build-fuzz/fuzz-logs
for target in "${fuzz_targets[@]}"; do
  name=$(basename "$target")
  mkdir -p "build-fuzz/corpus/$name"
  corpora=("build-fuzz/corpus/$name")
  [ -d "tests/fuzz/seeds/$name" ] && corpora+=("tests/fuzz/seeds/$name")
  log="build-fuzz/fuzz-logs/$name.log"
  if ! "$target" -max_total_time="$fuzz_share" -timeout=20 -print_final_stats=0 \
      -artifact_prefix="build-fuzz/artifacts/$name-" "${corpora[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$name: FAULT (input kept under build-fuzz/artifacts/)"
    exit 1
  fi
  edges=$(grep -o 'DONE *cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)
  echo "$name: $(printf '%s' "${edges:-0}" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta') edges in ${fuzz_share} s"
  # The whole-reader target must keep reaching the pager, hypertext and the menu.
  if [ "$name" = fuzz_reader_keys ] && [ "${edges:-0}" -le 2000 ]; then
    echo "$name: coverage fell to ${edges:-0} edges (expected more than 2,000)"
    exit 1
  fi
done
echo "== all tests passed"
