#!/usr/bin/env bash
# Writes the reader's start-up order: the functions that run from the start
# of a bound book to its first chapter page, in the order they first run, one
# linker symbol a line. The link puts them together at the front of the code
# (app/startup.order), so that a start faults in few pages of it.
# The trace is a real start under valgrind's superblock trace, in a tmux pane
# of 80x25 in a UTF-8 locale (the usual one, whoever traces it): the sample
# handbook opened at its second chapter, then left with Esc. Each traced address is mapped to the function that holds it
# (scripts/symbol_at.awk), first appearances kept.
# Usage: scripts/startup_order.sh BUILD_DIR [OUT]   (OUT: app/startup.order)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build directory}" && pwd)
out=${2:-$source_dir/app/startup.order}
for need in valgrind tmux; do
  command -v "$need" >/dev/null || { echo "startup_order: $need is needed" >&2; exit 1; }
done
cmake --build "$build" --target quire-symbols quire-bind >/dev/null

work=$(mktemp -d)
sock=quire-order-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

"$build/quire-bind" "$source_dir/samples/handbook/book.toml" -o "$work/handbook" \
  --reader "$build/quire-symbols" >/dev/null
tm new-session -d -x 80 -y 25 -s trace \
  "cd $work && LC_ALL=C.UTF-8 valgrind --tool=lackey --trace-superblocks=yes --log-file=$work/trace.out \
   ./handbook 2; echo \$? > $work/done; sleep 60"
for _ in $(seq 1 300); do
  tm capture-pane -p -t trace | grep -q "Top=" && break
  sleep 0.1
done
tm capture-pane -p -t trace | grep -q "Top=" || { echo "startup_order: the chapter never showed" >&2; exit 1; }
# A chapter opened from the command line ends the run when it is left.
tm send-keys -t trace Escape
for _ in $(seq 1 300); do
  [ -e "$work/done" ] && break
  sleep 0.1
done
[ -e "$work/done" ] || { echo "startup_order: the reader did not end" >&2; exit 1; }

nm -n -S --defined-only "$build/quire-symbols" | awk 'NF == 4 && $3 ~ /^[tTwW]$/ { print $1, $2, $4 }' \
  > "$work/symbols"
awk '$1 == "SB" && !seen[$2]++ { print $2 }' "$work/trace.out" > "$work/ran"
awk -f "$source_dir/scripts/symbol_at.awk" "$work/symbols" "$work/ran" > "$work/order"
# The C library picks its string functions for the processor it runs on
# (__memmove_avx_unaligned_erms, __strlen_evex, ...), and the trace sees the
# ones picked for valgrind's processor: every form of each function traced
# follows the traced ones, so that whichever is picked sits near them.
sed -nE 's/^(__[a-z0-9]+)_(sse|avx|evex|erms)[a-z0-9_]*$/\1/p' "$work/order" | sort -u > "$work/families"
awk '{ print $3 }' "$work/symbols" | sort -u |
  awk 'NR == FNR { family[$0] = 1; next }
       match($0, /^__[a-z0-9]+_(sse|avx|evex|erms)/) {
         base = $0; sub(/_(sse|avx|evex|erms).*$/, "", base); if (base in family) print }' "$work/families" - |
  grep -vxFf "$work/order" > "$work/forms" || true
cat "$work/order" "$work/forms" > "$out"
echo "startup_order: $(wc -l < "$out") functions written to $out"
