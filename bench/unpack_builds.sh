#!/usr/bin/env bash
# The unpacker's speed in the shipped build (QUIRE_STATIC on: the reader's
# libraries optimised for size, the unpacker for speed) beside a build
# without the size work (QUIRE_STATIC=OFF), both Release, in one run:
# bench/quire_bench --benchmark_filter=Unpack of each, taken in turns RUNS
# times so that a change in the machine's load falls on both alike. Prints
# each build's median in M/s and the shipped build's over the other's.
# The two builds are made (or brought up to date) in WORK_DIR/shipped and
# WORK_DIR/unsized. Not run by the tests.
# Usage: bench/unpack_builds.sh [WORK_DIR] [RUNS]
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$source_dir/build-unpack-bench}
runs=${2:-7}
jobs=${QUIRE_JOBS:-4}

# A build's output goes to WORK_DIR/NAME.log, shown only when it fails.
build() {
  local log=$work/$1.log
  mkdir -p "$work"
  { cmake -S "$source_dir" -B "$work/$1" -DCMAKE_BUILD_TYPE=Release -DQUIRE_TESTS=OFF -DQUIRE_BENCH=ON \
      -DQUIRE_WEB=OFF "${@:2}" && cmake --build "$work/$1" -j "$jobs" --target quire_bench; } >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }
}
build shipped -DQUIRE_STATIC=ON
build unsized -DQUIRE_STATIC=OFF

# One figure of a build, in M/s as quire_bench prints it (2^20 bytes a second).
figure() {
  "$work/$1/bench/quire_bench" --benchmark_filter=Unpack --benchmark_format=csv 2>/dev/null |
    awk -F, '/UnpackChapter/ {printf "%.1f\n", $6 / 1048576}'
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

shipped=()
unsized=()
for ((i = 0; i < runs; i++)); do
  shipped+=("$(figure shipped)")
  unsized+=("$(figure unsized)")
done
s=$(printf '%s\n' "${shipped[@]}" | median)
u=$(printf '%s\n' "${unsized[@]}" | median)
echo "shipped (QUIRE_STATIC=ON):  median $s M/s of: ${shipped[*]}"
echo "unsized (QUIRE_STATIC=OFF): median $u M/s of: ${unsized[*]}"
awk -v s="$s" -v u="$u" 'BEGIN {printf "shipped / unsized: %.2f\n", s / u}'
