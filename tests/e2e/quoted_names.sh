#!/usr/bin/env bash
# Names with control characters never reach the terminal raw: the reader and
# quire-bind write a file name, a terminal type or a manifest key that holds
# one quoted as a shell would read it back ('evil'$'\033'']52...').
# Usage: quoted_names.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
quire=$build/quire
bind=$build/quire-bind

evil=$'evil\e]52;c;QQ==\a\e[2J'
quoted="'evil'\$'\\033'']52;c;QQ=='\$'\\a\\033''[2J'"

# check NAME EXPECTED: the file NAME holds EXPECTED and no escape or bell.
check() {
  grep -qF -- "$2" "$work/$1" || fail "$1: expected \"$2\" in \"$(cat -v "$work/$1")\""
  if grep -q $'[\e\a]' "$work/$1"; then fail "$1: a raw control character: $(cat -v "$work/$1")"; fi
}

cd "$work"
printf 'no book' > "$evil.book"
"$quire" "$evil.book" > /dev/null 2> nobook.err < /dev/null && fail "a file without a book was read"
check nobook.err "quire: ${quoted%\'}.book' holds no Quire book"
"$quire" "$evil.missing" > /dev/null 2> missing.err < /dev/null && fail "a missing file was read"
check missing.err "quire: cannot read ${quoted%\'}.missing': "

cat > book.toml <<'TOML'
title_lines = ["Tea", "", ""]
[[chapter]]
title = "A"
text = "a"
[[chapter]]
title = "B"
text = "b"
TOML
"$bind" book.toml -o "$evil" --reader "$quire" > bind.out 2> bind.err || fail "the book did not bind: $(cat bind.err)"
check bind.out "wrote $quoted: 2 chapters"
"./$evil" --help > help.out 2>&1 || fail "--help failed"
check help.out "Usage: $quoted [CHAPTER]"
"./$evil" < /dev/null > refused.out 2>&1 && fail "the book was read without a terminal"
check refused.out "$quoted: needs a terminal"
echo "ok: the reader quotes names with control characters"

"$bind" inspect "$evil.book" > inspect.out 2> inspect.err && fail "inspect read a file without a book"
check inspect.err "${quoted%\'}.book'"
cat > keys.toml <<'TOML'
"evil\u001b]52" = 1
[[chapter]]
title = "A"
file = "a\u001b[2J.txt"
TOML
"$bind" keys.toml -o out > keys.out 2> keys.err && fail "a manifest with an unknown key was bound"
check keys.err "unknown key 'evil'\$'\\033'']52'"
check keys.err "'a'\$'\\033''[2J.txt': cannot be read"
echo "ok: quire-bind quotes file names and keys with control characters"
