#!/usr/bin/env bash
# Keys of the bound handbook under tmux as terminals send them, whatever
# TERM's description names: Home and End as ESC [ 1 ~ and ESC [ 4 ~ with
# TERM=xterm (as tmux sends them) and TERM=vt220, F1 as ESC [ [ A with
# TERM=linux; and Esc giving up each prompt of the pager: find, go to line
# and the file name of saving.
# Usage: terminal_keys.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
book=$work/handbook
"$build/quire-bind" "$source_dir/samples/handbook/book.toml" -o "$book" > "$work/bind.out" 2> "$work/bind.err" ||
  fail "quire-bind could not bind the handbook"
export HOME=$work
lines=$(wc -l < "$source_dir/samples/handbook/texts/02-reading.txt")
last_top=$((lines - 23))

# start_chapter NAME TERM: the handbook's chapter 2 with that terminal type,
# in a run directory of its own, until it shows the chapter.
start_chapter() {
  start "$1" "$work/$1" "TERM=$2" LANG=C.UTF-8 "$book" 2
  wait_for "$1" "Top= 1/$lines "
}

# Home and End as bytes.
home_end() {
  start_chapter "$1" "$2"
  tm send-keys -t "$1" PgDn
  wait_for "$1" "Top= 25/$lines "
  tm send-keys -t "$1" -H 1b 5b 31 7e   # ESC [ 1 ~
  wait_for "$1" "Top= 1/$lines "
  tm send-keys -t "$1" -H 1b 5b 34 7e   # ESC [ 4 ~
  wait_for "$1" "Top= $last_top/$lines "
  tm send-keys -t "$1" q
  finish "$1"
}
home_end xterm xterm
home_end vt220 vt220

start_chapter linux linux
tm send-keys -t linux -H 1b 5b 5b 41   # ESC [ [ A
wait_for linux "Find Next         -   N"
tm send-keys -t linux Space
sleep 0.3
tm capture-pane -p -t linux | grep -qF "Find Next         -   N" && fail "linux: the help window stayed"
tm send-keys -t linux q
finish linux

# Esc at each prompt: the prompt closes, what was typed counts for nothing.
# A pause after each Esc keeps it from pairing with the next key as Alt.
start_chapter prompts "$terminal_type"
tm send-keys -t prompts f
wait_for prompts "Find : "
tm send-keys -t prompts mouse
wait_for prompts "Find : mouse"
tm send-keys -t prompts Escape
sleep 0.3
expect_row prompts 25 " Top= 1/$lines "
tm send-keys -t prompts n          # nothing to find again: N asks anew
wait_for prompts "Find : "
tm capture-pane -p -t prompts | grep -qF "Find : mouse" && fail "prompts: the cancelled text came back"
tm send-keys -t prompts Escape
sleep 0.3
tm send-keys -t prompts g
wait_for prompts "Line # "
tm send-keys -t prompts 50
wait_for prompts "Line # 50"
tm send-keys -t prompts Escape
sleep 0.3
expect_row prompts 25 " Top= 1/$lines "
tm send-keys -t prompts M-d
wait_for prompts "Filename :"
tm send-keys -t prompts saved.txt
wait_for prompts "Filename :saved.txt"
tm send-keys -t prompts Escape
sleep 0.3
tm capture-pane -p -t prompts | grep -qF "Filename" && fail "prompts: the file name prompt stayed"
[ ! -e "$work/prompts/saved.txt" ] || fail "prompts: Esc at the file name saved the chapter"
tm send-keys -t prompts q
finish prompts
