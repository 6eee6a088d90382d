#!/usr/bin/env bash
# The manual pages quire(1) and quire-bind(1): mandoc finds nothing to
# complain of in either, both render within 80 columns, and quire(1) names
# every setting the reader's code reads from its environment and every exit
# code of the reader (the README and the handbook name the settings too,
# the README the exit codes); each page's OPTIONS section names every
# option that the program's own --help lists, and quire-bind(1) every
# command.
# Usage: man_pages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v mandoc >/dev/null || fail "mandoc is not installed (scripts/setup.sh installs it)"

for page in "$source/doc/quire.1" "$source/doc/quire-bind.1"; do
  name=$(basename "$page")
  # Lint reports every level, style included; a clean page prints nothing.
  if ! mandoc -T lint "$page" > "$work/$name.lint" 2>&1 || [ -s "$work/$name.lint" ]; then
    fail "mandoc -T lint $name:"$'\n'"$(cat "$work/$name.lint")"
  fi
  # Rendered for an 80-column terminal, without the overstrike of bold.
  mandoc -T utf8 -O width=80 "$page" > "$work/$name.raw" 2> "$work/$name.err" ||
    fail "$name does not render: $(cat "$work/$name.err")"
  sed 's/.\x08//g' "$work/$name.raw" > "$work/$name.txt"
  width=$(LC_ALL=C.UTF-8 wc -L < "$work/$name.txt")
  [ "$width" -le 80 ] || fail "$name renders lines of $width columns"
  grep -q "^NAME" "$work/$name.txt" || fail "$name has no NAME section"
  grep -q "^EXIT STATUS" "$work/$name.txt" || fail "$name has no EXIT STATUS section"
  echo "ok: $name lints clean and renders in 80 columns"
done

# Every environment variable named in the reader's sources is documented.
plain=$(cat "$work/quire.1.txt")
settings=$(cd "$source" && grep -rhoE '"(QUIRE_[A-Z_]+|COMSPEC|NO_COLOR|TERM|TMPDIR|XDG_[A-Z_]+)"' \
  app system screen term external viewer nav hypertext book | tr -d '"' | sort -u)
[ -n "$settings" ] || fail "found no settings in the reader's sources"
for setting in $settings; do
  grep -qw -- "$setting" <<< "$plain" || fail "quire(1) does not mention the setting $setting"
done
echo "ok: quire(1) names $(wc -w <<< "$settings") settings: $(echo $settings)"
# And so do the README and the handbook's chapter on settings.
for doc in README.md samples/handbook/texts/11-terminals.txt; do
  for setting in $settings; do
    grep -qw -- "$setting" "$source/$doc" || fail "$doc does not mention the setting $setting"
  done
done
# The README's table of the reader's exit codes has a row for each.
for code in 0 1 2 3 129 131 143 253 254 255; do
  grep -qE -- "^\| ([0-9]+, )*$code(, [0-9]+)* \|" "$source/README.md" || fail "README.md has no exit code $code"
done
echo "ok: the README and the handbook name the settings, the README the exit codes"

# The reader's exit codes, each in quire(1)'s EXIT STATUS section.
status=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<< "$plain")
for code in 0 1 2 3 129 131 143 253 254 255; do
  grep -qw -- "$code" <<< "$status" || fail "quire(1) EXIT STATUS lacks $code"
done
echo "ok: quire(1) lists the reader's exit codes"

# The options each program's --help lists, all in the page's OPTIONS section.
help_options() { sed -n 's/^  \(-[^ ,]*\(, *-[^ ,]*\)*\).*/\1/p' | tr ',' '\n' | tr -d ' ' | sort -u; }
section() { sed -n "/^$1\$/,/^[A-Z]/p" "$work/$2.txt"; }
bind_options=$(for command in "" bind web inspect extract; do
  "$build/quire-bind" $command --help | help_options
done | sort -u)
reader_options=$("$build/quire" --help | help_options)
for pair in "quire-bind.1:$bind_options" "quire.1:$reader_options"; do
  name=${pair%%:*}
  options=$(section OPTIONS "$name")
  [ -n "${pair#*:}" ] || fail "found no options in the --help of $name's program"
  for option in ${pair#*:}; do
    grep -qE -- "(^|[^-a-z])$option([^-a-z]|\$)" <<< "$options" || fail "$name's OPTIONS lack $option"
  done
done
for command in bind web inspect extract; do
  grep -qE -- "(^|[^-a-z])$command([^-a-z]|\$)" <<< "$(section SYNOPSIS quire-bind.1)" || fail "quire-bind(1)'s SYNOPSIS lacks $command"
done
echo "ok: the pages name every option of the programs' --help: $(echo $bind_options $reader_options)"
