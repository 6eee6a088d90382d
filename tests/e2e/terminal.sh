#!/usr/bin/env bash
# The toolkit on the curses terminal in a real terminal: tmux runs the
# toolkit demo, capture-pane shows the box-drawing glyphs and the colours,
# and after every way out (a normal end, the exit report, Ctrl-C, SIGTERM)
# the terminal settings are what they were before the start; so are they
# while Ctrl-Z has the demo stopped, and it redraws when it goes on. A terminal
# made too small shows the notice and the screen comes back when it grows.
# Usage: terminal.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
demo=$build/tests/quire-terminal-demo
[ -x "$demo" ] || { echo "FAIL: $demo is missing"; exit 1; }

# start_demo NAME: runs the demo in a session of 100x30 until it shows its
# screen.
PANE_COLUMNS=100
PANE_ROWS=30
start_demo() {
  start "$1" "$work" LANG=C.UTF-8 "$demo"
  wait_for "$1" "Quire terminal check"
}

# expect_colours NAME ROW TEXT SGR...: on pane row ROW, the escape
# sequences that capture-pane puts before TEXT include each SGR given.
expect_colours() {
  local name=$1 row=$2 text=$3 line before
  shift 3
  line=$(tm capture-pane -p -e -t "$name" | sed -n "${row}p")
  [[ "$line" == *"$text"* ]] || fail "$name: row $row lacks \"$text\""
  before=${line%%"$text"*}
  for sgr in "$@"; do
    # The last colour of each kind set before the text must be the one asked.
    local last
    last=$(printf '%s' "$before" | grep -oE $'\e\\[[0-9;]*m' | tr -d '\033[m' | tr ';' '\n' |
           awk -v want="$sgr" '
             function kind(c) { if (c>=30&&c<=37||c>=90&&c<=97||c==39) return "fg";
                                if (c>=40&&c<=47||c>=100&&c<=107||c==49) return "bg"; return "other" }
             { if ($0 == "" || $0 == 0) { fg=""; bg="" } else if (kind($0)=="fg") fg=$0; else if (kind($0)=="bg") bg=$0 }
             END { print (kind(want)=="fg" ? fg : bg) }')
    [ "$last" = "$sgr" ] || fail "$name: \"$text\" on row $row has colour $last, expected $sgr"
  done
}

# The screen sits centred: 80x25 in 100x30 starts at column 11, row 3.
start_demo normal
expect_row normal 7 "╔═════════════════════════════════════════════════╗"
expect_row normal 20 "╚═════════════════════════════════════════════════╝"
expect_row normal 8 "║              Quire terminal check               ║"
expect_row normal 12 "║  ┌───────────────────────────────────────────┐  ║"
expect_row normal 13 "│ Box ┌─┐ ╔═╗ ░▒▓█ ☺☻♥⌂"
expect_row normal 3 "          ░░░░░░░░"
expect_colours normal 7 "╔═" 93 44              # yellow on blue
expect_colours normal 8 " Quire terminal check " 97 41   # white on red
expect_row normal 10 "Blue Green Cyan Red Magenta Brown Grey"
expect_row normal 11 "Dark Sky Lime Aqua Rose Pink Yellow White"
expect_colours normal 10 "Blue" 34 40            # blue on black
expect_colours normal 10 "Red" 31 40             # red
expect_colours normal 10 "Brown" 33 40           # brown
expect_colours normal 10 "Grey" 37 40            # light grey
expect_colours normal 11 "Sky" 94 40             # light blue
expect_colours normal 11 "Yellow" 93 40          # yellow
expect_colours normal 13 "Box" 92 44             # light green on blue
tm send-keys -t normal x
wait_for normal "Key code: 120"
tm send-keys -t normal F1
wait_for normal "Key code: 187"
tm send-keys -t normal q
finish normal 0

start_demo report
tm send-keys -t report e
wait_for report "Abnormal exit: - Error: 100 - Disk read error (end of file?)"
expect_colours report 21 "Abnormal exit" 93 41
tm send-keys -t report Enter
finish report 1

start_demo break
tm send-keys -t break C-c
wait_for break "Abnormal exit: - BREAK Key pressed."
tm send-keys -t break Space
finish break 1

start_demo term
shell=$(tm display-message -p -t term '#{pane_pid}')
pid=$(ps -o pid= --ppid "$shell" | head -n 1 | tr -d ' ')
[ -n "$pid" ] || fail "term: no demo process under the pane"
kill -TERM "$pid"
finish term 143

start_demo quit
tm send-keys -t quit -H 1c  # Ctrl-\
finish quit 131

start_demo resize
tm resize-window -t resize -x 70 -y 20
wait_for resize "Quire needs a terminal of at least 80 x 25; this one is 70 x 20."
tm resize-window -t resize -x 90 -y 27
wait_for resize "Quire terminal check"
expect_row resize 2 "     ░░░░"   # centred again: column 6, row 2
tm send-keys -t resize q
finish resize 0

# Ctrl-Z in a shell with job control: the terminal is given back while the
# demo is stopped and taken over again, redrawn, when it goes on.
tm new-session -d -s stop -x 100 -y 30 "env PS1='ready> ' bash --norc --noprofile -i"
wait_for stop "ready>"
tm send-keys -t stop "stty -g > $work/stop.before" Enter
tm send-keys -t stop "LANG=C.UTF-8 $demo 2>$work/stop.err" Enter
wait_for stop "Quire terminal check"
tm send-keys -t stop C-z
wait_for stop "Stopped"
tm send-keys -t stop "stty -g > $work/stop.stopped" Enter
tm send-keys -t stop "fg" Enter
wait_for stop "Quire terminal check"
tm send-keys -t stop x
wait_for stop "Key code: 120"
tm send-keys -t stop q
# The shell takes the next line only once the demo has ended; typed sooner,
# the demo would read it.
for _ in $(seq 1 50); do
  [ "$(tm display-message -p -t stop '#{pane_current_command}')" = bash ] && break
  sleep 0.1
done
tm send-keys -t stop "echo \$? > $work/stop.rc; stty -g > $work/stop.after" Enter
wait_file "$work/stop.after" "stop: the shell did not finish"
cmp -s "$work/stop.before" "$work/stop.stopped" || fail "stop: the terminal settings while stopped differ"
finish stop 0
