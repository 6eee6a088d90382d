#!/usr/bin/env bash
# cmake --install into a scratch prefix, then the installed programs at
# work: the files land where the install promises, the installed quire-bind
# binds the installed handbook sources to the installed reader without a
# warning and inspects the result (and, with the web build, makes its web
# edition from the installed page), the bound book opens in a real terminal
# and ends with exit code 0, and the bash completions offer the commands,
# options and directories they should.
# Usage: install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.out" 2> "$work/install.err" ||
  fail "cmake --install failed"

for file in bin/quire bin/quire-bind share/man/man1/quire.1 share/man/man1/quire-bind.1 \
  share/bash-completion/completions/quire share/bash-completion/completions/quire-bind \
  share/doc/quire/handbook/book.toml share/doc/quire/handbook/texts/01-welcome.txt; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/quire" ] && [ -x "$prefix/bin/quire-bind" ] || fail "the programs are not executable"
for page in quire.1 quire-bind.1; do
  cmp -s "$prefix/share/man/man1/$page" "$source_dir/doc/$page" || fail "$page differs from its source"
done
diff -r "$source_dir/samples/handbook" "$prefix/share/doc/quire/handbook" > "$work/diff.err" ||
  fail "the installed handbook sources differ from samples/handbook"
echo "ok: installed into the prefix"

# The installed programs, with nothing of the build tree on the way.
cd "$work"
"$prefix/bin/quire" --version > version.out || fail "the installed quire --version failed"
[ "$(cat version.out)" = "$("$build/quire" --version)" ] || fail "version: $(cat version.out)"
"$prefix/bin/quire-bind" --help > bind-help.out 2>&1 || fail "quire-bind --help failed"
grep -q "extract" bind-help.out || fail "quire-bind --help printed: $(cat bind-help.out)"
"$prefix/bin/quire-bind" --version > bind-version.out || fail "the installed quire-bind --version failed"
[ "$(cat bind-version.out)" = "quire-bind $(sed 's/^quire //' version.out)" ] ||
  fail "quire-bind --version printed: $(cat bind-version.out)"

"$prefix/bin/quire-bind" "$prefix/share/doc/quire/handbook/book.toml" -o handbook \
  > bind.out 2> bind.err || fail "the installed quire-bind could not bind the installed handbook"
[ ! -s bind.err ] || fail "binding the handbook warned"
# Bound to the reader beside the installed quire-bind: the book starts with
# that reader's bytes, apart from the stamp's book start offset.
reader_size=$(stat -c %s "$prefix/bin/quire")
changed=$(cmp -l <(head -c "$reader_size" handbook) "$prefix/bin/quire" | wc -l || true)
[ "$changed" -ge 1 ] && [ "$changed" -le 4 ] ||
  fail "the bound book is not the installed reader with its stamp set ($changed bytes differ)"
"$prefix/bin/quire-bind" inspect handbook > inspect.out 2> inspect.err || fail "inspect: $(cat inspect.out)"
grep -q "holds" inspect.out || fail "the bound handbook's sum does not hold"
echo "ok: the installed quire-bind bound and inspected the installed handbook"

# With the web build, the page is installed where the installed quire-bind
# finds it: its web edition of the handbook needs no --page.
if [ -f "$build/quire-page.html" ]; then
  cmp -s "$prefix/share/quire/quire-page.html" "$build/quire-page.html" || fail "share/quire/quire-page.html was not installed"
  "$prefix/bin/quire-bind" web handbook -o handbook.html > web.out 2> web.err ||
    fail "the installed quire-bind made no web edition: $(cat web.err)"
  grep -q "^wrote handbook.html: web edition of handbook, " web.out || fail "quire-bind web printed: $(cat web.out)"
  grep -q 'data-name="handbook"' handbook.html || fail "the web edition does not hold the handbook"
  echo "ok: the installed quire-bind made the handbook's web edition from the installed page"
fi

# The bound handbook in a terminal: chapter 1 at once, Q ends the run.
mkdir -p run
tm new-session -d -s book -x 80 -y 25 \
  "cd $work/run && LANG=C.UTF-8 ../handbook 1 2>$work/book.err; echo \$? > $work/book.rc; sleep 300"
wait_for book "Top= 1/"
expect_row book 2 "Welcome to Quire"
tm send-keys -t book q
wait_file "$work/book.rc" "the bound handbook did not end"
[ "$(cat "$work/book.rc")" = 0 ] || fail "the bound handbook ended with exit code $(cat "$work/book.rc")"
echo "ok: the bound handbook opened and ended with exit code 0"

# The completions. Each case: the words before the one being completed, the
# start of that word (often empty), and an offer that must be among the
# answers of the installed completion for the command.
mkdir -p dirs/chapters
touch tea.toml notes.txt page.html
offers() {
  local command=$1
  (cd "$work" && bash -c '
    source "$1"; shift
    func=$(complete -p "$1" 2>/dev/null | sed -n "s/.*-F \([^ ]*\).*/\1/p")
    [ -n "$func" ] || { echo "no completion registered for $1"; exit 1; }
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    "$func"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix/share/bash-completion/completions/$command" "$@")
}
while IFS='|' read -r before current expected; do
  read -ra words <<< "$before"
  answer=$(offers "${words[@]}" "$current") || fail "$answer"
  grep -qxF -- "$expected" <<< "$answer" ||
    fail "completing '${words[*]} $current' does not offer $expected but: $(echo $answer)"
done <<'CASES'
quire-bind||inspect
quire-bind|bi|bind
quire-bind bind|te|tea.toml
quire-bind|ext|extract
quire-bind|we|web
quire-bind web||handbook
quire-bind web handbook|--p|--page
quire-bind web handbook -o|no|notes.txt
quire-bind|ep|epub
quire-bind epub handbook|--l|--lines
quire-bind epub handbook -o|no|notes.txt
quire-bind tea.toml|--ep|--epub
quire-bind tea.toml --web --page|pa|page.html
quire-bind||tea.toml
quire-bind|--asc|--ascii-fallback
quire-bind tea.toml -o|no|notes.txt
quire-bind tea.toml --reader||handbook
quire-bind inspect||handbook
quire-bind extract handbook|--f|--force
quire-bind extract handbook -d|di|dirs
quire-bind extract handbook -d|dirs/|dirs/chapters
quire|--run|--run-commands
quire||handbook
CASES
# And what must not be offered: a text for a manifest, a file for -d.
for check in "quire-bind||notes.txt" "quire-bind extract handbook -d||notes.txt"; do
  IFS='|' read -r before current unwanted <<< "$check"
  read -ra words <<< "$before"
  answer=$(offers "${words[@]}" "$current") || fail "$answer"
  ! grep -qxF -- "$unwanted" <<< "$answer" || fail "completing '${words[*]}' offers $unwanted"
done
# The options offered for a word that starts with '-' are exactly those the
# programs' own --help lists for that place: the first word takes the
# top-level options and bind's (bind is the default command).
help_options() { sed -n 's/^  \(-[^ ,]*\(, *-[^ ,]*\)*\).*/\1/p' | tr ',' '\n' | tr -d ' ' | sort -u; }
bind_help=$("$prefix/bin/quire-bind" bind --help | help_options)
while IFS='|' read -r before expected; do
  read -ra words <<< "$before"
  answer=$(offers "${words[@]}" -) || fail "$answer"
  answer=$(sort -u <<< "$answer" | tr '\n' ' ')
  [ -n "$expected" ] && [ "$(echo $answer)" = "$(echo $expected)" ] ||
    fail "completing '${words[*]} -' offers $(echo $answer), not $(echo $expected)"
done <<CASES
quire-bind|$( ("$prefix/bin/quire-bind" --help | help_options; echo "$bind_help") | sort -u | tr '\n' ' ')
quire-bind tea.toml|$(tr '\n' ' ' <<< "$bind_help")
quire-bind bind tea.toml|$(tr '\n' ' ' <<< "$bind_help")
quire-bind web handbook|$("$prefix/bin/quire-bind" web --help | help_options | tr '\n' ' ')
quire-bind inspect|$("$prefix/bin/quire-bind" inspect --help | help_options | tr '\n' ' ')
quire-bind extract handbook|$("$prefix/bin/quire-bind" extract --help | help_options | tr '\n' ' ')
quire|$("$prefix/bin/quire" --help | help_options | tr '\n' ' ')
CASES
echo "ok: the bash completions offer commands, options, manifests, books and directories"
