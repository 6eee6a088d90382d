#!/usr/bin/env bash
# The sample handbook's web edition beside its terminal reader, in one run:
# the size of build/handbook.html, and the median time to the first full
# frame of each: from the start of loading the page in headless Chromium (in
# a new tab and on a reload, beside the time an empty page's script takes to
# run, the browser's own share), and from the start of the bound book in a
# real terminal (tmux), both for the title screen and menu. Not run by the
# tests.
# Usage: bench/web_startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
runs=${2:-7}
html=$build/handbook.html
for need in "$html" "$build/quire-bind"; do
  [ -e "$need" ] || { echo "missing $need: build with Emscripten installed first" >&2; exit 1; }
done
[ -d "$source_dir/tests/web/node_modules/puppeteer-core" ] ||
  { echo "puppeteer-core is needed: QUIRE_SETUP_WEB=1 scripts/setup.sh" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }

work=$(mktemp -d)
sock=quire-web-bench-$$
tm() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g default-terminal screen-256color\nset -g status off\n' > "$work/tmux.conf"
# The same handbook bound for the terminal.
book=$work/handbook
"$build/quire-bind" "$source_dir/samples/handbook/book.toml" -o "$book" >/dev/null
tm new-session -d -s idle -x 80 -y 25 "sleep 600"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The terminal reader: until the menu's bottom row shows.
terminal_ms() {
  local i t0 t1
  for i in $(seq 1 "$runs"); do
    mkdir -p "$work/run$i"
    t0=$(date +%s%N)
    tm new-session -d -s "run$i" -x 80 -y 25 "cd $work/run$i && exec env LANG=C.UTF-8 $book"
    for _ in $(seq 1 5000); do
      tm capture-pane -p -t "run$i" | tail -n 1 | grep -qF "Enter to Choose." && break
    done
    t1=$(date +%s%N)
    tm kill-session -t "run$i"
    echo $(( (t1 - t0) / 1000000 ))
  done
}

size=$(stat -c %s "$html")
node "$source_dir/bench/web_startup.js" "$html" "$runs" > "$work/web"
web() { awk -v kind="$1" '$1 == kind { print $2 }' "$work/web" | median; }
terminal=$(terminal_ms | median)
printf 'handbook.html                %8d bytes\n' "$size"
printf 'first full frame, browser    %8s ms in a new tab, %s ms on a reload (medians of %d, from the start of loading)\n' \
  "$(web tab)" "$(web reload)" "$runs"
printf '  an empty page'"'"'s script     %8s ms in a new tab, %s ms on a reload (the browser'"'"'s own share)\n' \
  "$(web empty-tab)" "$(web empty-reload)"
printf 'first full frame, terminal   %8s ms (median of %d, from the start of the program)\n' "$terminal" "$runs"
