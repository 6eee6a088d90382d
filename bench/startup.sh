#!/usr/bin/env bash
# The reader beside `less`, in one run, on the same 500-line text in the same
# kind of terminal (a tmux pane):
#   - peak memory (VmHWM) while one page shows, at 80x25 and at 200x60;
#   - time from the start of the program to its first full frame, in a
#     pseudo-terminal of its own;
#   - system calls and write calls to the first frame, and per PgDn;
#   - bytes written for 10 PgDn.
# The reader shows the text as the second chapter of a book bound for the
# run, opened from the command line. Each figure is the median of RUNS runs;
# the last column is the reader's figure over less's. Not run by the tests.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
runs=${2:-5}
for need in "$build/quire-bind" "$build/quire"; do
  [ -x "$need" ] || { echo "missing $need: build first" >&2; exit 1; }
done
for tool in tmux less strace python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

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

# The text: 500 lines of ordinary prose-like width.
text=$work/text.txt
for ((i = 1; i <= 500; i++)); do
  printf 'Line %d of the measured text, long enough to fill a good part of the row.\n' "$i"
done > "$text"
cat > "$work/book.toml" <<TOML
title_lines = ["Start-up"]
[[chapter]]
title = "Before"
text = "A first chapter."
[[chapter]]
title = "Measured"
file = "text.txt"
TOML
book=$work/book
"$build/quire-bind" "$work/book.toml" -o "$book" >/dev/null

# The server is started once, outside the measured time.
tm new-session -d -s idle -x 80 -y 25 "sleep 600"

now_ns() { date +%s%N; }
quire_marker="Top= 1/500 "
less_marker="QUIREBENCH"
quire_cmd() { echo "$book 2"; }
less_cmd() { echo "env LESS= LESSHISTFILE=- less -P $less_marker $text"; }

# shown NAME MARKER: whether session NAME's last row shows MARKER.
# (The reader centres its 80x25 screen in a larger pane, so the whole pane
# is searched.)
shown() { tm capture-pane -p -t "$1" | grep -qF -- "$2"; }
wait_shown() {
  for _ in $(seq 1 5000); do shown "$1" "$2" && return 0; done
  echo "$1 never showed \"$2\"" >&2
  exit 1
}

# first_frame PROGRAM: the microseconds from the start of the program in a
# pseudo-terminal of 80x25 to the first output that completes its frame
# (the marker), median of RUNS starts; read straight from the terminal, with
# no poll of tmux in between, so that the figure is the program's own.
first_frame() {
  local program=$1 marker
  marker=$([ "$program" = quire ] && echo "$quire_marker" || echo "$less_marker")
  # shellcheck disable=SC2046
  python3 - "$runs" "$marker" $("${program}_cmd") <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time
runs, marker, argv = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3:]
env = dict(os.environ, LANG="C.UTF-8", LESS="", LESSHISTFILE="-")
size = struct.pack("HHHH", 25, 80, 0, 0)
def once():
    t0 = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)
        os.execvpe(argv[0], argv, env)
    seen = b""
    while marker not in seen:
        if not select.select([fd], [], [], 5)[0]:
            break
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        seen += data
    t1 = time.perf_counter()
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    if marker not in seen:
        sys.exit("the frame never showed")
    return (t1 - t0) * 1e6
times = sorted(once() for _ in range(runs))
print(int(times[len(times) // 2]))
PY
}

# frame PROGRAM COLS ROWS: prints "microseconds peak_kib" for one start in
# a tmux pane (the time there includes tmux's polls).
frame() {
  local program=$1 name=f$RANDOM marker t0 t1 pid hwm
  marker=$([ "$program" = quire ] && echo "$quire_marker" || echo "$less_marker")
  mkdir -p "$work/$name"
  t0=$(now_ns)
  tm new-session -d -s "$name" -x "$2" -y "$3" "cd $work/$name && exec env LANG=C.UTF-8 $("${program}_cmd")"
  wait_shown "$name" "$marker"
  t1=$(now_ns)
  sleep 0.2  # settled: the peak of showing the page, not of starting
  pid=$(tm display-message -p -t "$name" '#{pane_pid}')
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  tm kill-session -t "$name"
  echo "$(((t1 - t0) / 1000)) $hwm"
}

# calls PROGRAM PAGES: runs the program under strace at 80x25, waits for the
# first frame, presses PgDn PAGES times (each waited for), ends the program
# and prints "calls_to_first_frame writes_to_first_frame calls_per_page
# writes_per_page bytes_for_all_pages". A wait for input that lasts more
# than 50 ms is where the program sat idle: the calls before the first such
# wait drew the first frame, and the calls after each later one answered one
# key.
calls() {
  local program=$1 pages=$2 name=s$RANDOM marker trace pid
  marker=$([ "$program" = quire ] && echo "$quire_marker" || echo "$less_marker")
  trace=$work/$name.trace
  mkdir -p "$work/$name"
  tm new-session -d -s "$name" -x 80 -y 25 \
    "cd $work/$name && exec strace -qq -T -o $trace env LANG=C.UTF-8 $("${program}_cmd")"
  wait_shown "$name" "$marker"
  sleep 0.3
  for ((k = 1; k <= pages; k++)); do
    tm send-keys -t "$name" NPage
    sleep 0.3
  done
  pid=$(pgrep -P "$(tm display-message -p -t "$name" '#{pane_pid}')" | head -n 1 || true)
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
  sleep 0.2
  tm kill-session -t "$name" 2>/dev/null || true
  # Everything from the measured program's own start (after env's exec).
  awk -v pages="$pages" '
    BEGIN { segment = 0 }
    function took(line,   t) { if (match(line, /<[0-9.]+>$/)) return substr(line, RSTART + 1, RLENGTH - 2) + 0; return 0 }
    started == 0 && /^execve\(/ && $0 !~ /"\/usr\/bin\/env"/ { started = 1; next }
    started == 0 { next }
    /^\+\+\+|^---|<unfinished|resumed>/ { next }
    took($0) > 0.05 { segment++; next }
    segment > pages { next }
    { calls[segment]++ }
    /^write\(1,/ { writes[segment]++; if (segment > 0) { split($0, r, "= "); bytes += r[2] + 0 } }
    END {
      for (k = 1; k <= pages; k++) { pc += calls[k]; pw += writes[k] }
      printf "%d %d %.1f %.1f %d\n", calls[0], writes[0], pages ? pc / pages : 0, pages ? pw / pages : 0, bytes
    }' "$trace"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A figure
for program in quire less; do
  for key in small big; do : > "$work/$program.$key"; done
done
for ((i = 1; i <= runs; i++)); do
  # Alternate the two so that neither gets a warmer cache.
  for program in quire less; do
    read -r _ kib < <(frame "$program" 80 25)
    echo "$kib" >> "$work/$program.small"
    read -r _ kib < <(frame "$program" 200 60)
    echo "$kib" >> "$work/$program.big"
  done
done
for program in quire less; do
  figure[$program.time]=$(first_frame "$program")
  figure[$program.small]=$(median < "$work/$program.small")
  figure[$program.big]=$(median < "$work/$program.big")
  read -r figure[$program.calls0] figure[$program.writes0] figure[$program.callsPg] \
    figure[$program.writesPg] figure[$program.bytes10] < <(calls "$program" 10)
done

row() {  # row LABEL KEY FORMAT
  awk -v l="$1" -v q="${figure[quire.$2]}" -v s="${figure[less.$2]}" -v f="$3" \
    'BEGIN { printf "%-34s " f " " f "   %6.2f\n", l, q, s, (s == 0 ? 0 : q / s) }'
}
echo "The reader and less on the same 500-line text (median of $runs starts; the first frame in a"
echo "pseudo-terminal of its own, everything else in a tmux pane)"
printf '%-34s %10s %10s   %6s\n' "" quire less ratio
row "peak memory at 80x25 (KiB)" small "%10d"
row "peak memory at 200x60 (KiB)" big "%10d"
awk -v q="${figure[quire.time]}" -v s="${figure[less.time]}" \
  'BEGIN { printf "%-34s %10.1f %10.1f   %6.2f\n", "first frame (ms)", q / 1000, s / 1000, q / s }'
row "system calls to the first frame" calls0 "%10d"
row "writes to the first frame" writes0 "%10d"
row "system calls per PgDn" callsPg "%10.1f"
row "writes per PgDn" writesPg "%10.1f"
row "bytes written for 10 PgDn" bytes10 "%10d"
printf '%-34s %10d\n' "reader binary (bytes)" "$(stat -c %s "$build/quire")"
