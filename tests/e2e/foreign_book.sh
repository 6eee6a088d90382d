#!/usr/bin/env bash
# A book read by the unbound reader from another file runs none of its
# commands unasked: a window shows the first command line and asks; Y runs it
# and every later one, N or Esc none (the reader goes on as after a failed
# command). --run-commands (before or after the file) and
# QUIRE_RUN_COMMANDS=1 give consent in advance; the bound book itself runs its
# commands as always. A device or a FIFO given as the book ends at once with
# the no-book message and exit code 2.
# Usage: foreign_book.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
quire=$build/quire
[ -x "$quire" ] && [ -x "$build/quire-bind" ] || { echo "FAIL: quire or quire-bind missing in $build"; exit 1; }

# Every command of the book leaves its own marker in the current directory.
cat > "$work/book.toml" <<'TOML'
title_lines = ["Foreign book", "", ""]
opening_command = "echo opened > opened.mark"
closing_command = "echo closed > closed.mark"

[[chapter]]
title = "Run a program"
text = "# echo chapter > chapter.mark"

[[chapter]]
title = "Plain text"
text = "Nothing to run here."
TOML
"$build/quire-bind" "$work/book.toml" -o "$work/book" --reader "$quire" > /dev/null 2> "$work/bind.err" ||
  fail "the book did not bind"

heading="This book wants to run a command on your computer:"
question="Run it and the book's other commands?  Y = yes   N or Esc = no"

# start_in NAME COMMAND...: runs the command in a directory of its own, with
# a swap directory of its own.
start_in() {
  local name=$1
  shift
  mkdir -m 700 "$work/swap-$name"
  start "$name" "$work/$name" env LANG=C.UTF-8 "QUIRE_SWAP_DIR=$work/swap-$name" "$@"
}

# marks NAME EXPECTED: the markers in the session's directory, in order.
marks() {
  local seen
  seen=$(cd "$work/$1" && ls -1 ./*.mark 2>/dev/null | sed 's|^\./||; s|\.mark$||' | tr '\n' ' ' || true)
  [ "$seen" = "$2" ] || fail "$1: markers \"$seen\", expected \"$2\""
}

not_asked() {
  tm capture-pane -p -t "$1" | grep -qF -- "$heading" && fail "$1: the reader asked for consent"
  return 0
}

# N: the window shows the command; nothing runs, then or later.
start_in no "$quire" ../book
wait_for no "$heading"
wait_for no "echo opened > opened.mark"
wait_for no "$question"
marks no ""
tm send-keys -t no n
wait_for no "Plain text"
tm send-keys -t no Enter
sleep 0.5
wait_for no "Plain text"
not_asked no
tm send-keys -t no Escape
finish no
marks no ""
echo "ok: N runs none of the book's commands"

# Esc: as N.
start_in esc "$quire" ../book
wait_for esc "$question"
tm send-keys -t esc Escape
wait_for esc "Plain text"
tm send-keys -t esc Escape
finish esc
marks esc ""
echo "ok: Esc runs none of the book's commands"

# Y: this command and every later one run, without another question.
start_in yes "$quire" ../book
wait_for yes "$question"
marks yes ""
tm send-keys -t yes y
wait_file "$work/yes/opened.mark" "yes: the opening command did not run after Y"
wait_for yes "Plain text"
tm send-keys -t yes Enter
wait_file "$work/yes/chapter.mark" "yes: the command chapter did not run"
wait_for yes "Plain text"
not_asked yes
tm send-keys -t yes Escape
finish yes
marks yes "chapter closed opened "
echo "ok: Y runs this and the book's other commands"

# Consent in advance, and the bound book reading itself: no question.
start_in before "$quire" --run-commands ../book
start_in after "$quire" ../book --run-commands
start_in setting QUIRE_RUN_COMMANDS=1 "$quire" ../book
start_in bound ../book
for name in before after setting bound; do
  wait_file "$work/$name/opened.mark" "$name: the opening command did not run"
  wait_for "$name" "Plain text"
  not_asked "$name"
  tm send-keys -t "$name" Escape
  finish "$name"
  marks "$name" "closed opened "
done
echo "ok: consent given in advance, and the bound book itself, run the commands unasked"

# A device or a FIFO is no book: refused at once, never read or waited on.
mkfifo "$work/fifo"
for file in /dev/zero "$work/fifo"; do
  start_time=$(date +%s%N)
  rc=0
  timeout 10 "$quire" "$file" < /dev/null > "$work/device.out" 2> "$work/device.err" || rc=$?
  elapsed=$((($(date +%s%N) - start_time) / 1000000))
  [ "$rc" = 2 ] || fail "$file: exit code $rc, expected 2"
  grep -qF "quire: '$file' holds no Quire book" "$work/device.err" || fail "$file: said \"$(cat "$work/device.err")\""
  [ "$elapsed" -lt 2000 ] || fail "$file: took $elapsed ms"
done
echo "ok: /dev/zero and a FIFO end at once with exit code 2"
