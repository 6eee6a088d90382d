#!/usr/bin/env bash
# A reader's tour of the bound sample handbook in a real terminal under tmux:
# the title screen and the menu, a chapter opened, paged, searched, left with
# the bar back on it, the program ended; a second run that asks whether to
# resume and opens the page that was left; the unbound reader opening a
# chapter of the same book directly, printing its usage and refusing a file
# without a book. After every run the terminal settings are as before.
# Usage: reader_tour.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
quire=$build/quire
bind=$build/quire-bind
for program in "$quire" "$bind"; do
  [ -x "$program" ] || { echo "FAIL: $program is missing"; exit 1; }
done

# A fresh home and current directory: the reading positions go there.
mkdir -p "$work/home" "$work/run"
export HOME=$work/home
book=$work/handbook
"$bind" "$source_dir/samples/handbook/book.toml" -o "$book" > "$work/bind.out" 2> "$work/bind.err" ||
  fail "quire-bind could not bind the handbook"

# What the second chapter ("Reading keys") looks like in the pager.
text=$source_dir/samples/handbook/texts/02-reading.txt
lines=$(wc -l < "$text")
clamp() { local top=$1 last=$((lines - 23)); [ "$top" -gt "$last" ] && top=$last; echo "$top"; }
first_hit=$(grep -n -i -m1 'mouse' "$text" | cut -d: -f1)
second_hit=$(grep -n -i 'mouse' "$text" | sed -n 2p | cut -d: -f1)
[ -n "$first_hit" ] && [ -n "$second_hit" ] || fail "the sample chapter no longer mentions the mouse twice"

screen() { tm capture-pane -p -t "$1"; }

keys() { local name=$1; shift; tm send-keys -t "$name" "$@"; }

# The first run: title screen, menu, a chapter read and searched.
start first "$work/run" LANG=C.UTF-8 "$book"
wait_for first "Enter to Choose."
expect_row first 3 "The Handbook"
expect_row first 25 "to scroll.  Enter to Choose.  Esc to Quit."
expect_row first 10 "Welcome"
keys first Down
wait_for first "►  Reading keys"
keys first Enter
wait_for first "Top= 1/$lines "
expect_row first 2 "Reading keys"
keys first PgDn
wait_for first "Top= 25/$lines "
keys first f
wait_for first "Find : "
keys first mouse Enter
top=$(clamp "$first_hit")
wait_for first "Top= $top/$lines "
expect_row first $((first_hit - top + 1)) "mouse"
keys first n
top=$(clamp "$second_hit")
wait_for first "Top= $top/$lines "
expect_row first $((second_hit - top + 1)) "mouse"
keys first Escape
wait_for first "►  Reading keys"
keys first Escape
finish first

# The position of chapter 2 was kept in the current directory.
[ "$(stat -c %s "$work/run/handbook.BMK")" = 500 ] || fail "handbook.BMK is not 500 bytes"
stored=$(od -An -tu2 -j2 -N2 "$work/run/handbook.BMK" | tr -d ' ')
[ "$stored" = "$top" ] || fail "chapter 2 kept line $stored, expected $top"

# The second run asks whether to resume and opens the page that was left.
start second "$work/run" LANG=C.UTF-8 "$book"
wait_for second "Enter to Choose."
keys second Down Enter
wait_for second "You have already started this Chapter. Resume (y/n) ?"
keys second y
wait_for second "Top= $top/$lines "
keys second q
wait_for second "►  Reading keys"
keys second Escape
finish second

# The unbound reader opens the same book's chapter 3 directly; leaving it
# ends the run.
start unbound "$work/run" LANG=C.UTF-8 "$quire" "$book" 3
wait_for unbound "Top= 1/"
expect_row unbound 2 "Finding text"
keys unbound q
finish unbound

# Its usage, its version and a file without a book, outside the terminal.
"$quire" --help | grep -q "Usage: quire BOOKFILE" || fail "--help prints no usage"
"$quire" --version | grep -qx "quire [0-9.]*" || fail "--version prints no version"
set +e
"$quire" "$text" 2> "$work/refusal.txt"
rc=$?
set -e
[ "$rc" = 2 ] || fail "a file without a book gave exit code $rc"
grep -q "holds no Quire book" "$work/refusal.txt" || fail "no message for a file without a book"
echo "ok: unbound usage, version and refusal"
