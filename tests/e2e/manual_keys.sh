#!/usr/bin/env bash
# The manuals name every manifest key: each key of the sample manifests, and
# each key that quire-bind extract writes for the bound handbook (every
# setting of the book header, the chapters and the dictionary), is described
# in the handbook's chapter "The manifest" and in quire-bind(1).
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
