#!/usr/bin/env bash
# Text that leaves the reader, in a real terminal under tmux: in a UTF-8
# locale a chapter saved with Alt-D under a name typed with a non-ASCII
# letter, a page printed to a file and one printed through a "|command"
# spooler all read back as UTF-8 text with LF line ends, and the file gets
# the name as typed; with QUIRE_TEXT=cp437 they hold the book's own code
# page 437 bytes with CR LF, as before.
# Usage: text_out.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
quire=$build/quire
[ -x "$quire" ] && [ -x "$build/quire-bind" ] || { echo "FAIL: quire or quire-bind missing in $build"; exit 1; }

cat > "$work/book.toml" <<'TOML'
[[chapter]]
title = "Café"
text = "Café au lait\n──── → ░"
print_enabled = true
TOML
"$build/quire-bind" "$work/book.toml" -o "$work/book" --reader "$quire" > /dev/null 2> "$work/bind.err" ||
  fail "the book did not bind"

# run NAME SETTINGS...: reads the book in its own directory with the
# settings, saves its chapter as über.txt, prints it to printer.txt and, in a
# second run, through a spooler into spooled.txt.
run() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  local pass=0 session
  for target in "$work/$name/printer.txt" "|cat > $work/$name/spooled.txt"; do
    # A session of its own for each pass, left running until the server is
    # ended at exit: killing the last session ends the server, and a new one
    # started at that moment can meet the server going away.
    pass=$((pass + 1))
    session=$name-$pass
    rm -f "$work/$name.rc"
    tm new-session -d -s "$session" -x 80 -y 25 -c "$work/$name" \
      "env LANG=C.UTF-8 LC_ALL=C.UTF-8 QUIRE_PRINTER='$target' $* $build/quire ../book 2> ../$name.err; echo \$? > ../$name.rc; sleep 300"
    wait_for "$session" "Top= 1/2 "
    tm send-keys -t "$session" M-d
    wait_for "$session" "Filename :"
    tm send-keys -t "$session" -l "über.txt"
    tm send-keys -t "$session" Enter
    wait_for "$session" "Top= 1/2 "
    tm send-keys -t "$session" p
    sleep 0.3
    tm send-keys -t "$session" Escape
    wait_file "$work/$name.rc" "$name: the reader did not end"
    [ "$(cat "$work/$name.rc")" = 0 ] || fail "$name: exit code $(cat "$work/$name.rc")"
  done
}

# same FILE EXPECTED-PRINTF: the file holds exactly these bytes.
same() {
  printf "$2" > "$1.expected"
  cmp -s "$1" "$1.expected" || {
    echo "--- expected, then found:"
    od -c "$1.expected" | head -5
    od -c "$1" | head -5
    ls -b "$(dirname "$1")"
    fail "$1 does not hold what it should"
  }
}

run utf8
chapter='Caf\303\251 au lait\n\342\224\200\342\224\200\342\224\200\342\224\200 \342\206\222 \342\226\221\n'
same "$work/utf8/über.txt" "$chapter"
same "$work/utf8/printer.txt" "$chapter\f\n"
same "$work/utf8/spooled.txt" "$chapter\f\n"
file -b "$work/utf8/über.txt" | grep -q "UTF-8" || fail "file says $(file -b "$work/utf8/über.txt")"
echo "ok: a saved chapter and printouts to a file and a spooler are UTF-8 with LF"

run stored QUIRE_TEXT=cp437
chapter='Caf\202 au lait\r\n\304\304\304\304 \032 \260\r\n'
same "$work/stored/$(printf '\201')ber.txt" "$chapter"
same "$work/stored/printer.txt" "$chapter\f\r\n"
same "$work/stored/spooled.txt" "$chapter\f\r\n"
echo "ok: with QUIRE_TEXT=cp437 they keep the book's bytes and CR LF"
