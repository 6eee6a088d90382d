#!/usr/bin/env bash
# A book's command runs in a process group of its own, given the terminal:
# it reads what is typed as it always did. A termination signal to the
# reader while the command runs goes to the command's whole group (its own
# children too) and the reader waits for them before it gives the terminal
# back, so nothing of the command runs on after the reader has ended.
# Usage: process_group.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
quire=$build/quire
[ -x "$quire" ] && [ -x "$build/quire-bind" ] || { echo "FAIL: quire or quire-bind missing in $build"; exit 1; }

# The sleep is a child of the command's shell, not the command itself.
cat > "$work/book.toml" <<'TOML'
title_lines = ["Group book", "", ""]

[[chapter]]
title = "Ask a question"
text = "# read answer; echo \"got $answer\" > answer.mark"

[[chapter]]
title = "Sleep a while"
text = "# sleep 8 & echo $! > sleep.pid; wait; echo late > late.mark"
TOML
"$build/quire-bind" "$work/book.toml" -o "$work/book" --reader "$quire" > /dev/null 2> "$work/bind.err" ||
  fail "the book did not bind"

# start_book NAME: runs the book in a directory of its own, with a swap
# directory of its own, its process id in $work/NAME.pid.
start_book() {
  mkdir -p "$work/swap-$1"
  chmod 700 "$work/swap-$1"
  start "$1" "$work/$1" "sh -c 'echo \$\$ > ../$1.pid; exec env QUIRE_SWAP_DIR=$work/swap-$1 ../book'"
  wait_file "$work/$1.pid" "$1: no reader started"
}

# An interactive command reads the terminal.
start_book ask
wait_for ask "Ask a question"
tm send-keys -t ask Enter
sleep 0.5
tm send-keys -t ask "hello" Enter
wait_file "$work/ask/answer.mark" "ask: the command did not read its answer"
[ "$(cat "$work/ask/answer.mark")" = "got hello" ] || fail "ask: the command read \"$(cat "$work/ask/answer.mark")\""
wait_for ask "Sleep a while"
tm send-keys -t ask Escape
wait_file "$work/ask.rc" "ask: the reader did not end"
echo "ok: a command run by the reader reads the terminal"

# SIGTERM while the command sleeps: its sleep ends with it.
start_book term
wait_for term "Ask a question"
tm send-keys -t term Down Enter
wait_file "$work/term/sleep.pid" "term: the command did not start"
sleeper=$(cat "$work/term/sleep.pid")
kill -0 "$sleeper" 2> /dev/null || fail "term: the sleep did not start"
kill -TERM "$(cat "$work/term.pid")"
wait_file "$work/term.rc" "term: the reader did not end on SIGTERM"
[ "$(cat "$work/term.rc")" = 143 ] || fail "term: exit code $(cat "$work/term.rc"), expected 143"
if kill -0 "$sleeper" 2> /dev/null; then
  kill "$sleeper" || true
  fail "term: the command's sleep outlived the reader"
fi
[ ! -e "$work/term/late.mark" ] || fail "term: the command ran on"
echo "ok: SIGTERM ends the command's whole process group before the reader ends"

# Ctrl-Z while the command reads stops it and the reader, and gives the
# shell its prompt; fg brings both back with the terminal the command's.
mkdir -p "$work/stop" "$work/swap-stop"
chmod 700 "$work/swap-stop"
tm new-session -d -s stop -x 80 -y 25 -c "$work/stop" "env PS1='prompt> ' bash --norc --noprofile -i"
wait_for stop "prompt>"
tm send-keys -t stop "QUIRE_SWAP_DIR=$work/swap-stop ../book" Enter
wait_for stop "Ask a question"
tm send-keys -t stop Enter
sleep 0.5
tm send-keys -t stop C-z
wait_for stop "Stopped"
tm send-keys -t stop "fg" Enter
sleep 0.5
tm send-keys -t stop "again" Enter
wait_file "$work/stop/answer.mark" "stop: the command did not read its answer after fg"
[ "$(cat "$work/stop/answer.mark")" = "got again" ] || fail "stop: the command read \"$(cat "$work/stop/answer.mark")\""
wait_for stop "Ask a question"
tm send-keys -t stop Escape
for _ in $(seq 1 50); do
  tm capture-pane -p -t stop | grep -qF "Ask a question" || break
  sleep 0.1
done
tm send-keys -t stop "echo ended \$? > ../stop.rc" Enter
wait_file "$work/stop.rc" "stop: the reader did not end"
[ "$(cat "$work/stop.rc")" = "ended 0" ] || fail "stop: $(cat "$work/stop.rc")"
echo "ok: Ctrl-Z and fg while a command runs"
