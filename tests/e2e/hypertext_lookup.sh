#!/usr/bin/env bash
# The H key on the bound sample book in a real terminal: tmux runs the
# handbook opened at its chapter "Hypertext", whose first page shows several
# hypertext words. H lists them; a definition is shown and closed; the list
# comes back with the same word selected; Esc gives the page back as it was;
# Q leaves the book with exit code 0.
# Usage: hypertext_lookup.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
bind=$build/quire-bind
[ -x "$bind" ] || { echo "FAIL: $bind is missing"; exit 1; }

work=$(mktemp -d)
sock=quire-e2e-hypertext-$$-$RANDOM
tm() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
cleanup() {
  local socket
  socket=$(tm display-message -p '#{socket_path}' 2>/dev/null || true)
  tm kill-server >/dev/null 2>&1 || true
  [ -n "$socket" ] && rm -f "$socket"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  tm capture-pane -p -t book 2>/dev/null || true
  [ -s "$work/book.err" ] && { echo "--- stderr"; cat "$work/book.err"; }
  exit 1
}

terminal_type=screen-256color
infocmp tmux-256color >/dev/null 2>&1 && terminal_type=tmux-256color
printf 'set -g default-terminal %s\nset -g status off\n' "$terminal_type" > "$work/tmux.conf"

"$bind" "$source_dir/samples/handbook/book.toml" -o "$work/handbook" > "$work/bind.out" ||
  fail "quire-bind: $(cat "$work/bind.out")"

pane() { tm capture-pane -p -t book; }

# wait_for TEXT: until the pane shows the text (5 seconds at most).
wait_for() {
  for _ in $(seq 1 50); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "\"$1\" did not appear"
}

# wait_gone TEXT: until the pane no longer shows the text.
wait_gone() {
  for _ in $(seq 1 50); do
    pane | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "\"$1\" did not go away"
}

# expect_row ROW TEXT: pane row ROW (1-based) contains TEXT.
expect_row() {
  local line
  line=$(pane | sed -n "$1p")
  [[ "$line" == *"$2"* ]] || fail "row $1 is \"$line\", expected \"$2\""
}

# Chapter 4, "Hypertext", opened directly from the command line; the
# reading-position file goes to the scratch directory.
tm new-session -d -s book -x 80 -y 25 \
  "cd $work && LANG=C.UTF-8 ./handbook 4 2>$work/book.err; echo \$? > $work/book.rc; sleep 300"
wait_for "Top= 1/"
page=$(pane)

# H: the page's three words, each once, the first one selected.
tm send-keys -t book h
wait_for "►  hypertext"
expect_row 7 "┌──────────────────────┐"
expect_row 8 "│►  hypertext         ◄│"
expect_row 9 "│   dictionary         │"
expect_row 10 "│   definition window  │"
expect_row 11 "└──────────────────────┘"
expect_row 25 "Top= 1/"

# Down and Enter: the definition of "dictionary" in its centred window.
tm send-keys -t book Down Enter
wait_for "The dictionary is the part of a book"
expect_row 10 "╔═══════════════════════════════════════════════╗"
expect_row 11 "║ The dictionary is the part of a book that     ║"
expect_row 15 "╚═══════════════════════════════════════════════╝"

# Any key closes it: the list again, "dictionary" still selected.
tm send-keys -t book Space
wait_gone "The dictionary is the part of a book"
expect_row 8 "│   hypertext          │"
expect_row 9 "│►  dictionary        ◄│"
expect_row 10 "│   definition window  │"

# Esc: the page exactly as it was before H.
tm send-keys -t book Escape
wait_gone "►  dictionary"
[ "$(pane)" = "$page" ] || fail "the page did not come back as it was"

tm send-keys -t book q
for _ in $(seq 1 50); do [ -s "$work/book.rc" ] && break; sleep 0.1; done
[ -s "$work/book.rc" ] || fail "the reader did not end"
[ "$(cat "$work/book.rc")" = 0 ] || fail "exit code $(cat "$work/book.rc"), expected 0"
echo "ok: hypertext lookup on the sample book"
