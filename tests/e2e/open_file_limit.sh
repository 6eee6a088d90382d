#!/usr/bin/env bash
# A reader that the system lets open too few files says so, with the
# system's own words, instead of blaming the terminal type or its own file.
# Usage: open_file_limit.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
quire=$build/quire
[ -x "$quire" ] && [ -x "$build/quire-bind" ] || { echo "FAIL: quire or quire-bind missing in $build"; exit 1; }

# The sanitizers' run time needs file descriptors of its own.
if grep -q '^QUIRE_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2> /dev/null; then
  echo "skip: a build with the sanitizers needs more open files than the test leaves"
  exit 0
fi

cat > "$work/book.toml" <<'TOML'
title_lines = ["Tea", "", ""]
[[chapter]]
title = "A"
text = "a"
[[chapter]]
title = "B"
text = "b"
TOML
"$build/quire-bind" "$work/book.toml" -o "$work/tea" --reader "$quire" > /dev/null 2> "$work/bind.err" ||
  fail "the book did not bind"

# limit NAME N COMMAND: runs COMMAND in a terminal with at most N open files,
# its standard error in NAME.err and its exit code in NAME.rc.
limit() {
  tm new-session -d -s "$1" -x 80 -y 25 \
    "bash -c '(exec 2> $work/$1.err; ulimit -n $2; exec $3); echo \$? > $work/$1.rc'; sleep 300"
  wait_file "$work/$1.rc" "$1: the reader did not end"
}

# Room for the three standard files and the book's own file, none for the
# terminal's description.
limit bound 4 "$work/tea"
grep -qF "Too many open files" "$work/bound.err" || fail "bound: said \"$(cat "$work/bound.err")\""
grep -qF "not described" "$work/bound.err" && fail "bound: blamed the terminal type: $(cat "$work/bound.err")"
[ "$(cat "$work/bound.rc")" != 0 ] || fail "bound: exit code 0"

# No room for the book's own file at all.
limit none 3 "$work/tea"
grep -qF "Too many open files" "$work/none.err" || fail "none: said \"$(cat "$work/none.err")\""
[ "$(cat "$work/none.rc")" != 0 ] || fail "none: exit code 0"
echo "ok: too few open files is reported as such"
