#!/usr/bin/env bash
# The bound handbook in windows smaller than 80x25 under tmux, which does
# not grow its windows when asked: the notice fits the window whole (at
# 80x24, the usual size of a new terminal window, and at 40x10), keys typed
# meanwhile do nothing, neither then nor later, and once the window is made
# large enough the title screen and the menu are there and work. Ctrl-C
# still ends the run.
# Usage: small_window.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
book=$work/handbook
"$build/quire-bind" "$source_dir/samples/handbook/book.toml" -o "$book" > "$work/bind.out" 2> "$work/bind.err" ||
  fail "quire-bind could not bind the handbook"
export HOME=$work

# notice_then_book NAME COLUMNS ROWS LINE...: the notice shows as the given
# lines, each centred on its row, the block centred in the window; Esc and
# Down do nothing; made 80x25, the window shows the title screen with the
# bar on the first chapter, and the menu opens a chapter.
notice_then_book() {
  local name=$1 columns=$2 rows=$3
  shift 3
  PANE_COLUMNS=$columns PANE_ROWS=$rows start "$name" "$work/$name" LANG=C.UTF-8 "$book"
  wait_for "$name" "Make the window larger to go on."
  local count=$# top i=0 line pad
  top=$(( (rows - count) / 2 + 1 ))
  for line in "$@"; do
    pad=$(( (columns - ${#line}) / 2 ))
    expect_row "$name" $((top + i)) "$(printf '%*s' "$pad" '')$line"
    i=$((i + 1))
  done
  tm send-keys -t "$name" Escape
  sleep 0.3
  tm send-keys -t "$name" Down
  sleep 0.5
  [ ! -e "$work/$name.rc" ] || fail "$name: a key typed under the notice ended the run"
  tm capture-pane -p -t "$name" | grep -qF "Make the window larger to go on." ||
    fail "$name: the notice went away while the window is still small"
  tm resize-window -t "$name" -x 80 -y 25
  wait_for "$name" "Enter to Choose."
  wait_for "$name" "►  Welcome"
  tm send-keys -t "$name" Down
  wait_for "$name" "►  Reading keys"
  tm send-keys -t "$name" Enter
  wait_for "$name" "Top= 1/"
  tm send-keys -t "$name" Escape
  wait_for "$name" "►  Reading keys"
  tm send-keys -t "$name" Escape
  finish "$name"
  echo "ok: $name (${columns}x$rows: the notice, then the book)"
}

notice_then_book usual 80 24 \
  "Quire needs a terminal of at least 80 x 25; this one is 80 x 24." \
  "Make the window larger to go on."

notice_then_book tiny 40 10 \
  "Quire needs a terminal of at least" \
  "80 x 25; this one is 40 x 10." \
  "Make the window larger to go on."

# Ctrl-C under the notice ends the run as anywhere: the exit report's key
# is asked for on the notice, and ends it.
PANE_COLUMNS=80 PANE_ROWS=24 start break "$work/break" LANG=C.UTF-8 "$book"
wait_for break "Make the window larger to go on."
tm send-keys -t break C-c
wait_for break "Press a key to end."
tm send-keys -t break Space
finish break 1
echo "ok: break (Ctrl-C under the notice)"
