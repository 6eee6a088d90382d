#!/usr/bin/env bash
# The bound handbook in a real XTerm of 80x24, one row short of the reader's
# screen. An XTerm that allows window operations is made 80x25 by the reader
# itself: the title screen opens whole, and the window is 80x24 again when the
# run ends. A default XTerm refuses the request: the reader shows the notice
# naming the size it needs and the size it has, and goes on with the title
# screen once the window is made larger.
# Usage: xterm_size.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/xterm_common.bash" "$1" "$2"

# An XTerm that lets programs resize it.
start_xterm grow 80x24 -xrm 'XTerm*allowWindowOps: true' -- "$book"
[ "$(cat "$work/grow.size-before")" = "24 80" ] || fail "grow: the XTerm started at $(cat "$work/grow.size-before")"
wait_screen grow "Enter to Choose."
wait_size grow "25 80"
expect_row grow 25 "to scroll.  Enter to Choose.  Esc to Quit."
expect_row grow 3 "The Handbook"
echo "ok: the reader made the XTerm 80x25 and opened the book"
keys grow Escape
finish grow 0
wait_size grow "24 80"
echo "ok: the XTerm is 80x24 again after the run"
stop_xterm grow

# A default XTerm: the request is refused, the notice shows.
start_xterm fixed 80x24 -- "$book"
wait_screen fixed "at least 80 x 25"
grep -qF "this one is 80 x 24" "$work/fixed.screen" || fail "fixed: the notice does not name the size 80 x 24"
wait_size fixed "24 80"
echo "ok: a default XTerm of 80x24 shows the notice"
# The user makes the window larger: the title screen appears and works.
xdotool windowsize --usehints "${window[fixed]}" 80 25
wait_size fixed "25 80"
wait_screen fixed "Enter to Choose."
expect_row fixed 3 "The Handbook"
keys fixed Escape
finish fixed 0
echo "ok: made larger, the XTerm shows the book"
