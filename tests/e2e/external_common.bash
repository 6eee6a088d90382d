# Shared by the external-program end-to-end tests: a small book bound to the
# reader whose first chapter's command starts a picture-show stand-in and
# whose word "show" has a definition that runs a program; a tmux server to
# run it in. Sourced with BUILD_DIR as $1; defines start_book and
# finish_book besides what tmux_common.bash defines.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
[ -x "$build/quire" ] && [ -x "$build/quire-bind" ] || { echo "FAIL: quire or quire-bind missing in $build"; exit 1; }

cat > "$work/book.toml" <<'TOML'
title_lines = ["External programs", "", ""]

[[chapter]]
title = "Show pictures"
text = "# ./vorpix one.pcx two.pcx"

[[chapter]]
title = "Words"
text = "Press H for the|show|word."

[[dictionary.entry]]
word = "show"
text = " # ./define.sh"
TOML
"$build/quire-bind" "$work/book.toml" -o "$work/book" --reader "$build/quire" > /dev/null 2> "$work/bind.err" ||
  fail "the book did not bind"

# The programs the book runs. Each notes what it was started with and what
# it finds of the reader (the swap directory's files, the expanded-memory
# file the reader holds open), then waits for Enter on the terminal it was
# handed.
cat > "$work/observe.sh" <<'SH'
# observe OUT: the reader is the nearest ancestor running the book.
observe() {
  p=$PPID
  while [ "$p" -gt 1 ] && [ "$(readlink /proc/$p/exe)" != "$BOOK" ]; do
    p=$(awk '/^PPid:/ { print $2 }' /proc/$p/status)
  done
  {
    echo "args: $*"
    for f in "$QUIRE_SWAP_DIR"/* ; do [ -e "$f" ] && stat -c 'swap: %n %s %a' "$f"; done
    for f in /proc/$p/fd/*; do case $(readlink "$f") in *quire-ems*) echo "expanded memory held";; esac; done
  } > "$OUT"
}
SH
cat > "$work/vorpix" <<'SH'
#!/bin/sh
. ./observe.sh
OUT=vorpix.out observe "$@"
echo "Picture show running: press Enter"
read answer
SH
cat > "$work/define.sh" <<'SH'
#!/bin/sh
. ./observe.sh
OUT=define.out observe "$@"
echo "Definition program running: press Enter"
read answer
SH
chmod +x "$work/vorpix" "$work/define.sh"

# start_book NAME [ENV...]: runs the book in the work directory with a
# private swap directory, until it shows its chapters.
start_book() {
  local name=$1
  shift
  mkdir -m 700 "$work/swap-$name"
  start "$name" "$work" env "BOOK=$work/book" "QUIRE_SWAP_DIR=$work/swap-$name" LANG=C.UTF-8 "$@" "$work/book"
  wait_for "$name" "Show pictures"
}

# finish_book NAME: the book ended as finish wants it and left no swap file.
finish_book() {
  finish "$1"
  [ -z "$(ls -A "$work/swap-$1")" ] || fail "$1: swap files left: $(ls -A "$work/swap-$1")"
}

# expect_file FILE LINE: the file holds exactly this line (a pattern for grep -x).
expect_file() {
  grep -qx -- "$2" "$work/$1" || { cat "$work/$1"; fail "$1 lacks \"$2\""; }
}
