#!/usr/bin/env bash
# The layering of the product code, checked over its #include "..." lines.
# The layers, lowest first:
#   system/                              the operating system and run-time routines
#   screen/ book/                        what features draw with and read keys
#                                        through; the book file's format
#   nav/ viewer/ hypertext/ external/    the reader's features, over screen/,
#                                        book/ and system/
#   term/                                beside the features: the terminal
#                                        back-ends, over screen/ and system/
#   app/                                 the reader's start-up and its one Program
#   tools/ web/                          quire-bind, the web packager, the web edition
# The rule: a file includes headers of its own folder and of lower layers only.
# Folders of one layer do not include each other: screen/ and book/ know
# nothing of one another (quire-bind takes book/ without the screen), and the
# terminal back-ends sit beside the features, so that only app/ sees term/.
# A feature folder includes another feature folder's header only where the
# table below names the pair and says why the dependency belongs to the
# feature; the table has no cycle, so no two features lean on each other.
# No feature includes app/: each unit takes the state it uses, and app/
# builds the contexts of the main loops.
# A folder's native/ subfolder holds units of the terminal reader alone (its
# entry, the device printer), which the web edition builds its own of; they
# keep their folder's layer, and no file includes anything of a native/
# folder, so that what the shared code includes is in both builds.
# Prints every offending file:line and fails when there is one; run from the
# source root or given it as the first argument.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A rank=([system]=0 [screen]=1 [book]=1 [nav]=2 [viewer]=2 [hypertext]=2 [external]=2
                 [term]=2 [app]=3 [tools]=4 [web]=4)

# Feature-to-feature includes that are the feature's own business: the
# including file's folder, then the header.
#   nav -> viewer:      a text chapter chosen in the menu is opened into
#                       the viewer's open chapter and paged through; the
#                       whole-book search asks as find asks, searches as
#                       find searches, shows the lines in its list by the
#                       marks' rules the page draws them by, and hands the
#                       pager the place chosen.
#   nav -> external:    a command chapter's command line is run.
#   hypertext -> nav:   the page's words are offered in the pick list.
#   hypertext -> viewer: the lookup trims and reads the words the pager
#                       gathered from the page (its state, no code).
#   hypertext -> external: a definition's command lines are run.
# The viewer reaches the hypertext lookup only through PagerHooks, which
# app/ connects.
allowed=(
  "nav viewer/pager.h"
  "nav viewer/chapter_state.h"
  "nav viewer/chapter_opener.h"
  "nav viewer/pager_hooks.h"
  "nav viewer/book_search.h"
  "nav viewer/find_text.h"
  "nav viewer/line_text.h"
  "nav external/command_runner.h"
  "hypertext nav/pick_list.h"
  "hypertext viewer/pager_state.h"
  "hypertext external/command_runner.h"
)
is_allowed() {
  local pair
  for pair in "${allowed[@]}"; do [[ "$pair" == "$1 $2" ]] && return 0; done
  return 1
}

failures=0
report() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

# Only the include lines are read: grep gives each as file:line:text.
while IFS= read -r match; do
  file=${match%%:*}
  rest=${match#*:}
  where="$file:${rest%%:*}"
  line=${rest#*:}
  from=${file%%/*}
  [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
  header=${BASH_REMATCH[1]}
  to=${header%%/*}
  if [[ "$header" != */* || -z "${rank[$to]+x}" ]]; then
    report "$where" "includes \"$header\", which is not named from the root by its folder"
    continue
  fi
  if [[ "$header" == */native/* ]]; then
    report "$where" "includes $header: a native/ folder holds the terminal reader's own units, which the web edition leaves out"
    continue
  fi
  [[ "$to" == "$from" ]] && continue
  if ((rank[$to] > rank[$from])); then
    report "$where" "$from/ (a lower layer) includes $header (a higher one)"
  elif ((rank[$to] == rank[$from])) && [[ "$to" == term ]]; then
    report "$where" "$from/ includes $header: only app/ sees the terminal back-ends"
  elif ((rank[$to] == rank[$from])) && ! is_allowed "$from" "$header"; then
    report "$where" "$from/ includes $header of another folder of its layer"
  fi
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
           system screen book term nav viewer hypertext external app tools web | sort -t: -k1,1 -k2,2n)

if ((failures > 0)); then
  echo "check_layers: $failures include(s) break the layering" >&2
  exit 1
fi
echo "check_layers: the includes keep to the layers"
