#!/usr/bin/env bash
# The bound handbook in a real XTerm of 80x25 with its default resources:
# F1 opens the help window over the chapter and Esc closes it, leaving the
# page as it was; Alt-D followed by a file name and Enter saves the chapter
# to that file; Alt-P prints the chapter to the printer, here a file named
# by QUIRE_PRINTER. The keys are typed as a user types them, through the X
# server, so the Alt keys arrive in whatever form XTerm sends them.
# Usage: xterm_keys.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/xterm_common.bash" "$1" "$2"

# The chapter "Printing and saving" as it goes out to a file in the UTF-8
# locale of the XTerm: without its marks, each line ended by a line feed.
text=$source_dir/samples/handbook/texts/05-printing.txt
lines=$(wc -l < "$text")
sed 's/[|`]//g' "$text" > "$work/chapter.expected"
{ cat "$work/chapter.expected"; printf '\f\n'; } > "$work/printed.expected"

# wait_same FILE EXPECTED MESSAGE: until FILE holds what EXPECTED holds (2
# seconds at most, as the reader may still be writing); otherwise fails with
# MESSAGE and the difference.
wait_same() {
  for _ in $(seq 1 20); do
    cmp -s "$1" "$2" && return 0
    sleep 0.1
  done
  echo "--- difference, expected then found:"
  diff "$2" "$1" | cat -A | head -n 20 || true
  fail "$3"
}

export QUIRE_PRINTER=$work/printer.txt
start_xterm keys 80x25 -- "$book"
wait_screen keys "Enter to Choose."
keys keys Down Down Down Down Return
wait_screen keys "Top= 1/$lines "
expect_row keys 2 "Printing and saving"

# F1: the help window, then Esc gives back the page exactly.
print_screen keys || fail "the window's text could not be printed"
cp "$work/keys.screen" "$work/page.screen"
keys keys F1
wait_screen keys "Print to Disk     -   Alt-D  [if enabled]"
expect_row keys 8 "Quit              -   Q"
keys keys Escape
for _ in $(seq 1 20); do
  print_screen keys && cmp -s "$work/keys.screen" "$work/page.screen" && break
  sleep 0.2
done
cmp -s "$work/keys.screen" "$work/page.screen" || fail "Esc did not give back the page the help window covered"
echo "ok: F1 opens the help window, Esc gives back the page"

# Alt-D, a name and Enter: the chapter is saved in the current directory.
keys keys alt+d
wait_screen keys "Filename : "
type_text keys chapter.txt
keys keys Return
wait_file "$work/run/chapter.txt" "Alt-D saved nothing"
wait_same "$work/run/chapter.txt" "$work/chapter.expected" "the saved chapter differs from the chapter"
expect_row keys 2 "Printing and saving"
echo "ok: Alt-D saves the chapter"

# Alt-P: the chapter and a form feed on the printer.
keys keys alt+p
wait_file "$work/printer.txt" "Alt-P printed nothing"
wait_same "$work/printer.txt" "$work/printed.expected" "the printout differs from the chapter"
expect_row keys 2 "Printing and saving"
echo "ok: Alt-P prints the chapter"

# Esc leaves the chapter, a second Esc ends the run.
keys keys Escape
wait_screen keys "Enter to Choose."
keys keys Escape
finish keys 0
echo "ok: the run ended with the terminal given back"
