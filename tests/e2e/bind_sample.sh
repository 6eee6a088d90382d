#!/usr/bin/env bash
# The sample handbook bound to the real reader: the reader holds its stamp
# exactly once, the bound book's sum holds, extract then bind gives the same
# file byte for byte, a refused manifest leaves no output behind, and every
# line of the handbook that a tilde makes literal is one meant as such:
# filled with blanks to column 80, as the handbook tells authors to do.
# Usage: bind_sample.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# One line of output per match: grep -c would count the lines that hold
# the marker, and two markers on one line would pass as one.
count=$({ grep -a -o "QUIRE:BOOKSTART:" "$build/quire" || true; } | wc -l)
[ "$count" = 1 ] || fail "the reader holds the stamp's marker $count times"

"$build/quire-bind" "$source/samples/handbook/book.toml" -o "$work/handbook" >/dev/null
[ -x "$work/handbook" ] || fail "the bound book is not executable"
"$build/quire-bind" inspect "$work/handbook" > "$work/inspect.txt" || fail "inspect: $(cat "$work/inspect.txt")"
grep -q "holds$" "$work/inspect.txt" || fail "the sum does not hold"
grep -q "^chapter 9: \"Binding a book\"" "$work/inspect.txt" || fail "inspect does not list the chapters"

"$build/quire-bind" extract "$work/handbook" -d "$work/source" 2> "$work/extract.err" >/dev/null
[ ! -s "$work/extract.err" ] || fail "extract warned: $(cat "$work/extract.err")"
"$build/quire-bind" "$work/source/book.toml" -o "$work/again" >/dev/null
cmp "$work/handbook" "$work/again" || fail "extract then bind gives another file"

"$build/quire-bind" "$source/samples/note/book.toml" -o "$work/note" >/dev/null
"$build/quire-bind" inspect "$work/note" | grep -q "1 chapter," || fail "the note is not a one-chapter book"

printf '[[chapter]]\ntitle = "x"\ntext = "%s"\n' "$(printf 'y%.0s' $(seq 82))" > "$work/bad.toml"
if "$build/quire-bind" "$work/bad.toml" -o "$work/bad" 2> "$work/bad.err"; then fail "a line of 82 was bound"; fi
grep -q "bad.toml:3:90: error: line of 82 characters" "$work/bad.err" || fail "message: $(cat "$work/bad.err")"
[ ! -e "$work/bad" ] || fail "a refused book left a file"
# A starter book binds to the real reader without a warning, even with
# --werror, and reads back through inspect.
"$build/quire-bind" new "$work/starter" >/dev/null
"$build/quire-bind" "$work/starter/book.toml" -o "$work/starter-book" --werror > /dev/null 2> "$work/starter.err" ||
  fail "the starter book does not bind: $(cat "$work/starter.err")"
[ ! -s "$work/starter.err" ] || fail "the starter book warned: $(cat "$work/starter.err")"
"$build/quire-bind" inspect "$work/starter-book" | grep -q "holds$" || fail "the starter book's sum does not hold"
# Messages take colour on a terminal, none with NO_COLOR set, none off a terminal.
! grep -q $'\e' "$work/bad.err" || fail "colour in messages that go to a file"
script -qec "'$build/quire-bind' '$work/bad.toml' -o '$work/bad'" /dev/null > "$work/tty.txt" || true
grep -q $'\e\\[1;31merror:' "$work/tty.txt" || fail "no colour on a terminal: $(cat -v "$work/tty.txt")"
NO_COLOR=1 script -qec "'$build/quire-bind' '$work/bad.toml' -o '$work/bad'" /dev/null > "$work/tty.txt" || true
grep -q "error: line of 82" "$work/tty.txt" || fail "no message on a terminal: $(cat -v "$work/tty.txt")"
! grep -q $'\e' "$work/tty.txt" || fail "colour on a terminal with NO_COLOR set"
# A console font as the system ships it, gzipped, where one is installed.
font=/usr/share/consolefonts/Lat15-VGA16.psf.gz
if [ -f "$font" ]; then
  printf 'font = "%s"\n[[chapter]]\ntitle = "x"\ntext = "y"\n' "$font" > "$work/font.toml"
  "$build/quire-bind" "$work/font.toml" -o "$work/font" >/dev/null || fail "the console font $font was refused"
  "$build/quire-bind" inspect "$work/font" | grep -q "^font at .*256 glyphs of 8x16" || fail "the console font is not in the book"
fi
# A tilde turns a line literal, which takes the tilde out and is not filled
# out to the row's end: a path such as ~/.local written in running text
# would lose its tilde and leave the row's end unwritten.
for text in "$source"/samples/handbook/texts/*.txt; do
  while IFS=: read -r number line; do
    chars=$(printf '%s' "$line" | LC_ALL=C.UTF-8 wc -m)
    [ "$chars" -ge 80 ] ||
      fail "$(basename "$text"):$number: a literal line of $chars characters, not filled to column 80: $line"
  done < <(grep -n '~' "$text")
done
echo "ok"
