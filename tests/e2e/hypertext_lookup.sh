#!/usr/bin/env bash
# The H key on the bound sample book in a real terminal: tmux runs the
# handbook opened at its chapter "Hypertext", whose first page shows several
# hypertext words. H lists them; a definition is shown and closed; the list
# comes back with the same word selected; Esc gives the page back as it was;
# Q leaves the book with exit code 0.
# Usage: hypertext_lookup.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
bind=$build/quire-bind
[ -x "$bind" ] || { echo "FAIL: $bind is missing"; exit 1; }


"$bind" "$source_dir/samples/handbook/book.toml" -o "$work/handbook" > "$work/bind.out" ||
  fail "quire-bind: $(cat "$work/bind.out")"

pane() { tm capture-pane -p -t book; }

# wait_gone TEXT: until the pane no longer shows the text.
wait_gone() {
  for _ in $(seq 1 50); do
    pane | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "\"$1\" did not go away"
}


# Chapter 4, "Hypertext", opened directly from the command line; the
# reading-position file goes to the scratch directory.
tm new-session -d -s book -x 80 -y 25 \
  "cd $work && LANG=C.UTF-8 ./handbook 4 2>$work/book.err; echo \$? > $work/book.rc; sleep 300"
wait_for book "Top= 1/"
page=$(pane)

# H: the page's three words, each once, the first one selected.
tm send-keys -t book h
wait_for book "►  hypertext"
expect_row book 7 "┌──────────────────────┐"
expect_row book 8 "│►  hypertext         ◄│"
expect_row book 9 "│   dictionary         │"
expect_row book 10 "│   definition window  │"
expect_row book 11 "└──────────────────────┘"
expect_row book 25 "Top= 1/"

# Down and Enter: the definition of "dictionary" in its centred window.
tm send-keys -t book Down Enter
wait_for book "The dictionary is the part of a book"
expect_row book 10 "╔═══════════════════════════════════════════════╗"
expect_row book 11 "║ The dictionary is the part of a book that     ║"
expect_row book 15 "╚═══════════════════════════════════════════════╝"

# Any key closes it: the list again, "dictionary" still selected.
tm send-keys -t book Space
wait_gone "The dictionary is the part of a book"
expect_row book 8 "│   hypertext          │"
expect_row book 9 "│►  dictionary        ◄│"
expect_row book 10 "│   definition window  │"

# Esc: the page exactly as it was before H.
tm send-keys -t book Escape
wait_gone "►  dictionary"
[ "$(pane)" = "$page" ] || fail "the page did not come back as it was"

tm send-keys -t book q
wait_file "$work/book.rc" "the reader did not end"
[ "$(cat "$work/book.rc")" = 0 ] || fail "exit code $(cat "$work/book.rc"), expected 0"
echo "ok: hypertext lookup on the sample book"
