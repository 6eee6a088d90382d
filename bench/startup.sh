#!/usr/bin/env bash
# Start-up of the reader beside `less`, in one run: the time from the start
# of the program to its first full frame in a real terminal (tmux), and the
# peak memory (VmHWM) of the program while it shows one chapter, for the
# bound sample handbook's chapter "Reading keys" and the same text in less.
# Prints both figures for each and their ratio. Not run by the tests.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
runs=${2:-7}
bind=$build/quire-bind
text=$source_dir/samples/handbook/texts/02-reading.txt
for need in "$bind" "$build/quire"; do
  [ -x "$need" ] || { echo "missing $need: build first" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
command -v less >/dev/null || { echo "less is needed" >&2; exit 1; }

work=$(mktemp -d)
sock=quire-bench-$$
tm() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
terminal_type=screen-256color
infocmp tmux-256color >/dev/null 2>&1 && terminal_type=tmux-256color
printf 'set -g default-terminal %s\nset -g status off\n' "$terminal_type" > "$work/tmux.conf"

book=$work/handbook
"$bind" "$source_dir/samples/handbook/book.toml" -o "$book" >/dev/null
lines=$(wc -l < "$text")
# The server is started once, outside the measured time.
tm new-session -d -s idle -x 80 -y 25 "sleep 600"

now_ns() { date +%s%N; }

# measure NAME MARKER COMMAND...: starts the command in a fresh session and
# directory, waits until the pane shows MARKER on its last row (the frame is
# complete once the bottom row is drawn), and prints "milliseconds peak_kib".
measure() {
  local name=$1 marker=$2
  shift 2
  local dir=$work/$name
  rm -rf "$dir" && mkdir -p "$dir"
  local t0 t1 pid hwm
  t0=$(now_ns)
  tm new-session -d -s "$name" -x 80 -y 25 "cd $dir && exec env LANG=C.UTF-8 LESS= LESSHISTFILE=- $*"
  for _ in $(seq 1 5000); do
    tm capture-pane -p -t "$name" | tail -n 1 | grep -qF -- "$marker" && break
  done
  t1=$(now_ns)
  tm capture-pane -p -t "$name" | tail -n 1 | grep -qF -- "$marker" ||
    { echo "$name never showed \"$marker\"" >&2; exit 1; }
  sleep 0.2  # settled: the peak of showing the chapter, not of starting
  pid=$(tm display-message -p -t "$name" '#{pane_pid}')
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  tm kill-session -t "$name"
  echo "$(( (t1 - t0) / 1000 )) $hwm"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times peaks
for program in quire less; do
  : > "$work/$program.t"
  : > "$work/$program.m"
done
for ((i = 1; i <= runs; i++)); do
  # Alternate the two so that neither gets a warmer cache.
  read -r us kib < <(measure quire "Top= 1/$lines " "$book" 2)
  echo "$us" >> "$work/quire.t"
  echo "$kib" >> "$work/quire.m"
  read -r us kib < <(measure less "QUIREBENCH" less -P QUIREBENCH "$text")
  echo "$us" >> "$work/less.t"
  echo "$kib" >> "$work/less.m"
done
for program in quire less; do
  times[$program]=$(median < "$work/$program.t")
  peaks[$program]=$(median < "$work/$program.m")
done

echo "Start-up to the first full frame and peak memory while showing one chapter"
echo "(\"Reading keys\" of the sample handbook, $lines lines; median of $runs runs in tmux;"
echo " the time includes tmux starting the program and one capture-pane poll, ~1-3 ms)"
printf '%-14s %16s %18s\n' program "first frame (ms)" "peak memory (KiB)"
for program in quire less; do
  awk -v p="$program" -v t="${times[$program]}" -v m="${peaks[$program]}" \
    'BEGIN { printf "%-14s %16.1f %18d\n", p, t / 1000, m }'
done
awk -v tq="${times[quire]}" -v tl="${times[less]}" -v mq="${peaks[quire]}" -v ml="${peaks[less]}" \
  'BEGIN { printf "%-14s %16.2f %18.2f\n", "quire / less", tq / tl, mq / ml }'
