#!/usr/bin/env bash
# The layering check (scripts/check_layers.sh): the tree as it stands keeps
# to the layers, and in a copy of it one added file with one include fails
# the check, naming the file and line, exactly when the include breaks the
# layering: a table of includes from each layer, up, down and across.
# Usage: layer_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source/scripts/check_layers.sh" "$source" >/dev/null || fail "the tree breaks its own layering"

folders=(platform book nav viewer hypertext external app tools web)
for folder in "${folders[@]}"; do cp -r "$source/$folder" "$work/"; done
"$source/scripts/check_layers.sh" "$work" >/dev/null || fail "the copy of the tree fails"

# file, included header, whether the check passes
cases=(
  "platform/added.cpp app/program.h fails"
  "platform/added.cpp book/format.h fails"
  "platform/added.h platform/arena.h passes"
  "book/added.cpp viewer/chapter_state.h fails"
  "book/added.cpp platform/os_file.h passes"
  "viewer/added.cpp hypertext/hypertext_lookup.h fails"
  "viewer/added.cpp nav/pick_list.h fails"
  "external/added.cpp viewer/pager.h fails"
  "viewer/added.cpp tools/bind/manifest.h fails"
  "viewer/added.cpp app/reader_state.h fails"
  "nav/added.cpp viewer/pager.h passes"
  "hypertext/added.cpp nav/pick_list.h passes"
  "nav/added.cpp app/program.h fails"
  "app/added.cpp viewer/pager.h passes"
  "book/added.h records.h fails"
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
