#!/usr/bin/env bash
# A terminal that takes no output never holds the bound handbook, in tmux:
# Ctrl-S typed in it does not stop the reader's screen (flow control is off
# while it runs, and back as found after), and when the terminal's program
# stops reading (a frozen window, a stalled connection) so that the
# reader's writes wait, one SIGTERM still ends the run at once, with 143 and
# the terminal's settings as found.
# Usage: frozen_terminal.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
book=$work/handbook
"$build/quire-bind" "$source_dir/samples/handbook/book.toml" -o "$book" > "$work/bind.out" 2> "$work/bind.err" ||
  fail "quire-bind could not bind the handbook"
export HOME=$work
server=
# The server goes on again before the test ends, whatever happened.
go_on() {
  [ -n "$server" ] && kill -CONT "$server" 2>/dev/null
  cleanup
}
trap go_on EXIT

# start_reader NAME: the handbook in chapter 2, its process id in NAME.pid.
start_reader() {
  start "$1" "$work/$1" LANG=C.UTF-8 "bash -c 'echo \$\$ > $work/$1.pid; exec $book'"
  wait_for "$1" "Enter to Choose."
  tm send-keys -t "$1" Down Enter
  wait_for "$1" "Top= 1/"
}

# 1. Ctrl-S, then PgDn: the page moves, and Esc twice ends the run.
start_reader xoff
tm send-keys -t xoff C-s
tm send-keys -t xoff PgDn
wait_for xoff "Top= 25/"
tm send-keys -t xoff Escape
wait_for xoff "Enter to Choose."
tm send-keys -t xoff Escape
finish xoff

# 2. The tmux server stopped: the reader redraws on each window-size signal
# until its write waits on the full terminal; then one SIGTERM.
start_reader frozen
pid=$(cat "$work/frozen.pid")
server=$(tm display-message -p '#{pid}')
kill -STOP "$server"
# The bytes it has written so far, which stop growing once it waits (but
# for the one byte its signal handler writes to wake itself).
written() { sed -n 's/^wchar: //p' "/proc/$pid/io"; }
blocked=
still=0
before=$(written)
for _ in $(seq 1 200); do
  kill -WINCH "$pid"
  sleep 0.05
  now=$(written)
  if [ "$now" -le $((before + 1)) ]; then still=$((still + 1)); else still=0; fi
  before=$now
  if [ "$still" = 5 ]; then
    blocked=yes
    break
  fi
done
ended=
if [ -n "$blocked" ]; then
  kill -TERM "$pid"
  for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || { ended=yes; break; }
    sleep 0.1
  done
fi
# The server must read again before anything asks it what it shows.
kill -CONT "$server"
server=
[ -n "$blocked" ] || fail "frozen: the reader's writes never waited on the stopped terminal"
[ -n "$ended" ] || fail "frozen: one SIGTERM did not end the run within two seconds"
finish frozen 143
echo "ok: a terminal that takes nothing does not hold the reader"
