#!/usr/bin/env bash
# The bound handbook where there is no terminal it can draw on, and on a
# terminal type the system does not describe. Without a terminal (input
# from /dev/null, output to a file), with TERM=dumb and with no TERM at all
# it ends at once with exit code 3, one line on standard error and nothing
# on standard output; a type without a terminfo entry (as new terminals'
# often have none) draws the title screen as xterm's would.
# Usage: terminal_types.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
book=$work/handbook
"$build/quire-bind" "$source_dir/samples/handbook/book.toml" -o "$book" > "$work/bind.out" 2> "$work/bind.err" ||
  fail "quire-bind could not bind the handbook"
export HOME=$work
mkdir -p "$work/run"
cd "$work/run"

# No terminal at all.
set +e
timeout 5 "$book" < /dev/null > "$work/none.out" 2> "$work/none.err"
rc=$?
set -e
[ "$rc" = 3 ] || fail "no terminal: exit code $rc"
[ ! -s "$work/none.out" ] || fail "no terminal: standard output got $(wc -c < "$work/none.out") bytes"
[ "$(wc -l < "$work/none.err")" = 1 ] || fail "no terminal: standard error is not one line"
grep -qF "handbook: needs a terminal to show the book; to read it without one, use quire-bind extract" \
  "$work/none.err" || fail "no terminal: the message is \"$(cat "$work/none.err")\""
echo "ok: no terminal"

# refused NAME ENV MESSAGE: in a tmux pane, with the environment given,
# the handbook ends at once with exit code 3 and the message, the pane
# (its standard output) left blank.
refused() {
  tm new-session -d -s "$1" -x 80 -y 25 \
    "cd $work/run; env $2 $book 2>$work/$1.err; echo \$? > $work/$1.rc; sleep 300"
  wait_file "$work/$1.rc" "$1: the handbook did not end"
  [ "$(cat "$work/$1.rc")" = 3 ] || fail "$1: exit code $(cat "$work/$1.rc")"
  grep -qF "$3" "$work/$1.err" || fail "$1: the message is \"$(cat "$work/$1.err")\""
  [ -z "$(tm capture-pane -p -t "$1" | tr -d ' \n')" ] || fail "$1: something was written to the terminal"
  echo "ok: $1"
}
refused dumb "TERM=dumb" "handbook: the terminal type 'dumb' cannot place the cursor"
refused unset "-u TERM" "handbook: no terminal type is set in TERM"

# A type the system has no entry for.
type=
for candidate in xterm-kitty alacritty foot; do
  infocmp "$candidate" > /dev/null 2>&1 || { type=$candidate; break; }
done
[ -n "$type" ] || type=xterm-quire-undescribed
tm new-session -d -s undescribed -x 80 -y 25 \
  "cd $work/run; TERM=$type LANG=C.UTF-8 $book 2>$work/undescribed.err; echo \$? > $work/undescribed.rc; sleep 300"
wait_for undescribed "Enter to Choose."
expect_row undescribed 3 "The Handbook"
tm send-keys -t undescribed Down
wait_for undescribed "►  Reading keys"
tm send-keys -t undescribed Escape
wait_file "$work/undescribed.rc" "undescribed: the handbook did not end"
[ "$(cat "$work/undescribed.rc")" = 0 ] || fail "undescribed: exit code $(cat "$work/undescribed.rc")"
[ ! -s "$work/undescribed.err" ] || fail "undescribed: it said \"$(cat "$work/undescribed.err")\""
echo "ok: TERM=$type, which has no entry"
