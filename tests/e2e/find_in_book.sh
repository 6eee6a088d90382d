#!/usr/bin/env bash
# Finding in the whole book with "/", in a real terminal under tmux, on a
# bound book of four chapters (one of them a command chapter that mentions
# the word): from the menu the list names both chapters that hold it and
# leaves the command chapter out (and unrun), Enter opens a chapter at the
# hit, and Esc in the list gives back the menu exactly; from the pager the
# same, and the chapter left keeps its position in the book's .BMK. The
# unbound reader given the book finds in it as well.
# Usage: find_in_book.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
quire=$build/quire
[ -x "$quire" ] && [ -x "$build/quire-bind" ] || { echo "FAIL: quire or quire-bind missing in $build"; exit 1; }

# numbered N WORD LINE: N lines "Line k", line LINE reading "Line LINE with the WORD".
numbered() {
  local k
  for k in $(seq 1 "$1"); do
    if [ "$k" = "$3" ]; then echo "Line $k with the $2"; else echo "Line $k"; fi
  done
}
numbered 60 kettle 40 > "$work/kitchen.txt"
numbered 30 KETTLE 7 > "$work/garden.txt"
numbered 20 spade 3 > "$work/cellar.txt"
cat > "$work/book.toml" <<'TOML'
title_lines = ["Finding in the book", "", ""]

[chapter_defaults]
positions_enabled = true

[[chapter]]
title = "Kitchen"
file = "kitchen.txt"

[[chapter]]
title = "Run the kettle"
text = "# echo kettle > ran.mark"

[[chapter]]
title = "Garden"
file = "garden.txt"

[[chapter]]
title = "Cellar"
file = "cellar.txt"
TOML
"$build/quire-bind" "$work/book.toml" -o "$work/book" --reader "$quire" > /dev/null 2> "$work/bind.err" ||
  fail "the book did not bind"
mkdir "$work/run"

keys() { tm send-keys -t find "$@"; }
pane() { tm capture-pane -p -t find; }
# find TEXT: "/", the text and Enter.
find_in_book() {
  keys /
  wait_for find "Find in book : "
  keys -l "$1"
  keys Enter
}

tm new-session -d -s find -x 80 -y 25 \
  "cd $work/run; LANG=C.UTF-8 $work/book 2> $work/find.err; echo \$? > $work/find.rc; sleep 300"
wait_for find "Enter to Choose."

# 1. From the menu: both chapters listed under the heading, the command
# chapter left out; Esc gives the menu back as it was.
menu=$(pane)
find_in_book kettle
wait_for find "2 lines in 2 chapters hold 'kettle'"
pane | grep -qF "►  Kitchen  line 40  Line 40 with the kettle" || fail "the Kitchen hit is not under the bar"
pane | grep -qF "Garden  line 7  Line 7 with the KETTLE" || fail "the Garden hit is not listed"
pane | grep -qF "Run the kettle" && fail "the command chapter is listed"
keys Escape
for _ in $(seq 1 50); do [ "$(pane)" = "$menu" ] && break; sleep 0.1; done
[ "$(pane)" = "$menu" ] || fail "Esc in the list did not give the menu back as it was"
echo "ok: the list from the menu, and Esc back to the same menu"

# 2. Enter on the Garden hit: the chapter opens with the hit's line in the
# last page (30 lines), then back to the menu.
find_in_book kettle
wait_for find "2 lines in 2 chapters hold 'kettle'"
keys Down Enter
wait_for find "Top= 7/30"
expect_row find 1 "Line 7 with the KETTLE"
keys Escape
wait_for find "►  Garden"
echo "ok: Enter opens the chapter at the hit, and the menu comes back on it"

# 3. From the pager of Kitchen, a page down: the hit in Garden opens, and
# Kitchen keeps line 25 as leaving it by Esc would.
keys Home
wait_for find "►  Kitchen"
keys Enter
wait_for find "Top= 1/60"
keys PgDn
wait_for find "Top= 25/60"
find_in_book kettle
wait_for find "2 lines in 2 chapters hold 'kettle'"
keys Down Enter
wait_for find "Top= 7/30"
keys Escape
wait_for find "Enter to Choose."
keys Escape
wait_file "$work/find.rc" "the reader did not end"
[ "$(cat "$work/find.rc")" = 0 ] || fail "exit code $(cat "$work/find.rc")"
[ -e "$work/run/ran.mark" ] && fail "the command chapter ran"
# stored N: the top line kept for chapter N.
stored() { od -An -tu2 -j$((2 * ($1 - 1))) -N2 "$work/run/book.BMK" | tr -d ' '; }
[ -s "$work/run/book.BMK" ] || fail "no book.BMK was written"
[ "$(stored 1)" = 25 ] || fail "Kitchen kept line $(stored 1), expected 25"
[ "$(stored 3)" = 7 ] || fail "Garden kept line $(stored 3), expected 7"
echo "ok: / from the pager, the left chapter's position kept in book.BMK"

# 4. The unbound reader reading the same book from its file.
mkdir "$work/unbound"
tm new-session -d -s unbound -x 80 -y 25 \
  "cd $work/unbound; LANG=C.UTF-8 $quire $work/book 2> $work/unbound.err; echo \$? > $work/unbound.rc; sleep 300"
wait_for unbound "Enter to Choose."
tm send-keys -t unbound /
wait_for unbound "Find in book : "
tm send-keys -t unbound -l KETTLE
tm send-keys -t unbound Enter
wait_for unbound "2 lines in 2 chapters hold 'KETTLE'"
tm send-keys -t unbound Enter
wait_for unbound "Top= 37/60"
tm send-keys -t unbound Escape
wait_for unbound "Enter to Choose."
tm send-keys -t unbound Escape
wait_file "$work/unbound.rc" "the unbound reader did not end"
[ "$(cat "$work/unbound.rc")" = 0 ] || fail "the unbound reader's exit code $(cat "$work/unbound.rc")"
echo "ok: the unbound reader finds in the book it reads"
