#!/usr/bin/env bash
# The layering check (scripts/check_layers.sh): the tree as it stands keeps
# to the layers, and in a copy of it one added file with one include fails
# the check, naming the file and line, exactly when the include breaks the
# layering: a table of includes from each layer, up, down and across.
# The build refuses the same includes: a unit compiled with the include
# path of its layer's library does not find a header of a higher layer.
# Usage: layer_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source/scripts/check_layers.sh" "$source" >/dev/null || fail "the tree breaks its own layering"

folders=(system screen book term nav viewer hypertext external app tools web)
for folder in "${folders[@]}"; do cp -r "$source/$folder" "$work/"; done
"$source/scripts/check_layers.sh" "$work" >/dev/null || fail "the copy of the tree fails"

# file, included header, whether the check passes
cases=(
  "system/added.cpp app/program.h fails"
  "system/added.cpp book/format.h fails"
  "system/added.cpp screen/toolkit.h fails"
  "system/added.h system/arena.h passes"
  "screen/added.cpp system/signals.h passes"
  "screen/added.cpp book/records.h fails"
  "screen/added.cpp term/key_decoder.h fails"
  "book/added.cpp viewer/chapter_state.h fails"
  "book/added.cpp screen/toolkit.h fails"
  "book/added.cpp system/os_file.h passes"
  "term/added.cpp screen/terminal.h passes"
  "term/added.cpp viewer/pager.h fails"
  "viewer/added.cpp term/curses_terminal.h fails"
  "nav/added.cpp term/headless_terminal.h fails"
  "viewer/added.cpp screen/toolkit.h passes"
  "viewer/added.cpp hypertext/hypertext_lookup.h fails"
  "viewer/added.cpp nav/pick_list.h fails"
  "external/added.cpp viewer/pager.h fails"
  "viewer/added.cpp tools/bind/manifest.h fails"
  "viewer/added.cpp app/reader_state.h fails"
  "nav/added.cpp viewer/pager.h passes"
  "hypertext/added.cpp nav/pick_list.h passes"
  "nav/added.cpp app/program.h fails"
  "app/added.cpp viewer/pager.h passes"
  "app/added.cpp term/curses_terminal.h passes"
  "book/added.h records.h fails"
  "system/native/added.cpp system/arena.h passes"
  "system/native/added.cpp screen/toolkit.h fails"
  "app/native/added.cpp term/curses_terminal.h passes"
  "viewer/added.cpp system/native/printer.h fails"
  "system/added.cpp system/native/added.h fails"
)
for entry in "${cases[@]}"; do
  read -r file header expected <<<"$entry"
  printf '// An added unit.\n#include <string>\n\n#include "%s"\n' "$header" >"$work/$file"
  status=0
  output=$("$source/scripts/check_layers.sh" "$work" 2>&1) || status=$?
  rm "$work/$file"
  if [ "$expected" = passes ]; then
    [ "$status" = 0 ] || fail "$file including $header fails the check: $output"
  else
    [ "$status" = 1 ] || fail "$file including $header passes the check (status $status)"
    grep -q "^$file:4: " <<<"$output" || fail "the failure does not name $file:4: $output"
  fi
done
echo "layer check: ${#cases[@]} cases as expected"

# The build: a unit of each library, given one added include, compiled with
# that unit's own compiler and include path.
commands="$build/compile_commands.json"
[ -f "$commands" ] || fail "no $commands"
build_cases=(
  "system/cp437.cpp app/program.h fails"
  "system/cp437.cpp book/format.h fails"
  "system/cp437.cpp screen/toolkit.h fails"
  "system/cp437.cpp system/arena.h passes"
  "screen/toolkit.cpp system/signals.h passes"
  "screen/toolkit.cpp book/records.h fails"
  "screen/toolkit.cpp term/key_decoder.h fails"
  "book/open_book.cpp viewer/chapter_state.h fails"
  "book/open_book.cpp screen/toolkit.h fails"
  "book/open_book.cpp system/os_file.h passes"
  "term/key_decoder.cpp screen/terminal.h passes"
  "term/key_decoder.cpp viewer/pager.h fails"
  "viewer/find_text.cpp term/curses_terminal.h fails"
  "viewer/find_text.cpp hypertext/hypertext_lookup.h fails"
  "viewer/find_text.cpp nav/pick_list.h fails"
  "external/command_runner.cpp viewer/pager.h fails"
  "nav/pick_list.cpp app/program.h fails"
  "nav/pick_list.cpp term/headless_terminal.h fails"
  "nav/pick_list.cpp viewer/pager.h passes"
  "hypertext/hypertext_lookup.cpp nav/pick_list.h passes"
  "app/reader_main.cpp viewer/pager.h passes"
  "app/reader_main.cpp term/curses_terminal.h passes"
)
# The compiles run side by side, each in a folder of its own away from the
# copy of the tree (a quoted include looks beside its file first).
index=0
for entry in "${build_cases[@]}"; do
  read -r unit header expected <<<"$entry"
  command=$(grep -B2 "\"file\": \"$source/$unit\"" "$commands" | grep '"command":') ||
    fail "$unit is not in $commands"
  compiler=$(sed -E 's/^ *"command": "([^ ]+) .*/\1/' <<<"$command")
  mapfile -t includes < <(grep -o -- '-I[^ ]*' <<<"$command")
  dir="$work/unit-$index"
  mkdir -p "$dir"
  printf '#include "%s"\n' "$header" >"$dir/added.cpp"
  {
    status=0
    "$compiler" -std=c++20 -fsyntax-only "${includes[@]}" "$dir/added.cpp" >"$dir/output" 2>&1 || status=$?
    echo "$status" >"$dir/status"
  } &
  index=$((index + 1))
done
wait
index=0
for entry in "${build_cases[@]}"; do
  read -r unit header expected <<<"$entry"
  dir="$work/unit-$index"
  index=$((index + 1))
  status=$(cat "$dir/status")
  output=$(cat "$dir/output")
  if [ "$expected" = passes ]; then
    [ "$status" = 0 ] || fail "the library of $unit cannot include $header: $output"
  else
    [ "$status" != 0 ] || fail "the library of $unit builds with $header included"
    grep -q "$header" <<<"$output" || fail "the build of $unit fails, but not on $header: $output"
  fi
done
echo "layer check: the build refuses ${#build_cases[@]} includes as expected"
