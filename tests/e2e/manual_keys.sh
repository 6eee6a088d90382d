#!/usr/bin/env bash
# The manuals name every manifest key: each key of the sample manifests, and
# each key that quire-bind extract writes for the bound handbook (every
# setting of the book header, the chapters and the dictionary), is described
# in the handbook's chapter "The manifest" and in quire-bind(1). The
# chapter's complete example binds without a word from quire-bind, and
# writes out every key that extract writes for the handbook.
# Usage: manual_keys.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v mandoc >/dev/null || fail "mandoc is not installed (scripts/setup.sh installs it)"

"$build/quire-bind" "$source/samples/handbook/book.toml" -o "$work/handbook" > /dev/null ||
  fail "the handbook does not bind"
"$build/quire-bind" extract "$work/handbook" -d "$work/source" > /dev/null ||
  fail "the handbook does not extract"

# A key is the name before " =" at the start of a line.
keys=$(cat "$work/source/book.toml" "$source/samples/handbook/book.toml" "$source/samples/note/book.toml" |
  sed -n 's/^\([a-z_][a-z_0-9]*\) *=.*/\1/p' | sort -u)
[ "$(wc -w <<< "$keys")" -ge 40 ] || fail "found only these keys: $(echo $keys)"

chapter=$source/samples/handbook/texts/08-manifest.txt
page=$(mandoc -T utf8 "$source/doc/quire-bind.1" | sed 's/.\x08//g')
for key in $keys; do
  grep -qw -- "$key" "$chapter" || fail "the chapter \"The manifest\" does not describe '$key'"
  grep -qw -- "$key" <<< "$page" || fail "quire-bind(1) does not name '$key'"
done
echo "ok: the manuals name all $(wc -w <<< "$keys") keys: $(echo $keys)"

# The complete example, as the chapter shows it, with texts for the files it
# names; they mark the words the example defines, as a book's texts would.
mkdir "$work/tea"
sed -n '/^    # tea\/book.toml/,/^  [^ ]/p' "$chapter" | sed '$d' | sed 's/^    //' > "$work/tea/book.toml"
[ "$(wc -l < "$work/tea/book.toml")" -ge 40 ] || fail "found no complete example in the chapter"
for file in $(sed -n 's/^file = "\([^"]*\)".*/\1/p' "$work/tea/book.toml"); do
  printf 'A line about |sencha|,\nand one about |assam|.\n' > "$work/tea/$file"
done
"$build/quire-bind" "$work/tea/book.toml" -o "$work/tea/tea" --reader "$build/quire" > "$work/tea.out" 2> "$work/tea.err" ||
  fail "the complete example does not bind: $(cat "$work/tea.err")"
[ ! -s "$work/tea.err" ] || fail "binding the complete example warned: $(cat "$work/tea.err")"
example_keys=$(sed -n 's/^\([a-z_][a-z_0-9]*\) *=.*/\1/p' "$work/tea/book.toml" | sort -u)
for key in $(sed -n 's/^\([a-z_][a-z_0-9]*\) *=.*/\1/p' "$work/source/book.toml" | sort -u); do
  grep -qx -- "$key" <<< "$example_keys" || fail "the complete example lacks '$key'"
done
echo "ok: the complete example binds without a warning and sets every key extract writes"
