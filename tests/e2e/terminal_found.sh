#!/usr/bin/env bash
# The bound handbook under tmux on the terminals people have, and the
# terminal left as it was found: TERM=vt100 and vt102 draw without their
# padding markers; in UTF-8 typed letters are taken; a locale whose
# character set is ASCII gets every row in ASCII forms, 80 columns wide; Alt as Esc is saved and put back, never
# forced off; without an alternate screen the end clears the screen and the
# shell's prompt comes on the last row; Ctrl-Z and fg leave the shell's
# "Stopped" line where it was; and the command line: -h is the help, an
# unknown option is refused with the usage, -1, 0 and a word show the menu.
# Usage: terminal_found.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
book=$work/handbook
"$build/quire-bind" "$source_dir/samples/handbook/book.toml" -o "$book" > "$work/bind.out" 2> "$work/bind.err" ||
  fail "quire-bind could not bind the handbook"
export HOME=$work
mkdir -p "$work/run"

# start_book NAME ENV [ARG...]: the handbook in the run directory, with the
# environment given.
start_book() {
  local name=$1 env=$2
  shift 2
  start "$name" "$work/run" env $env "$book" "$@"
}

# no_padding NAME: no row of the pane shows a padding marker.
no_padding() {
  if tm capture-pane -p -t "$1" | grep -qF '$<'; then fail "$1: padding markers on the screen"; fi
}

# shell NAME [ENV]: an interactive shell in a session of 80x25, ready.
shell() {
  tm new-session -d -s "$1" -x 80 -y 25 "env ${2-} PS1='ready> ' bash --norc --noprofile -i"
  wait_for "$1" "ready>"
}

# wait_shell NAME: until the shell is back in the foreground of the pane.
wait_shell() {
  for _ in $(seq 1 50); do
    [ "$(tm display-message -p -t "$1" '#{pane_current_command}')" = bash ] && return 0
    sleep 0.1
  done
  fail "$1: the handbook did not end"
}

# The padding of vt100 and vt102: applied, never written out.
for type in vt100 vt102; do
  start_book "$type" "TERM=$type LANG=C.UTF-8"
  wait_for "$type" "Enter to Choose."
  expect_row "$type" 3 "The Handbook"
  no_padding "$type"
  tm send-keys -t "$type" Enter
  wait_for "$type" "Top= 1/"
  expect_row "$type" 2 "Welcome to Quire"
  no_padding "$type"
  tm send-keys -t "$type" Escape
  sleep 0.3
  tm send-keys -t "$type" Escape
  finish "$type" 0
  echo "ok: TERM=$type draws without padding markers"
done

# A UTF-8 locale: letters typed beyond ASCII are taken, one the book's
# code page lacks is refused.
start_book typed "LANG=C.UTF-8" 2
wait_for typed "Top= 1/"
tm send-keys -t typed f
wait_for typed "Find : "
tm send-keys -t typed -l "über€é"
wait_for typed "Find : überé"
tm send-keys -t typed Escape
sleep 0.3
tm send-keys -t typed Escape
finish typed 0
echo "ok: letters typed in UTF-8 are taken"

# A locale of ASCII: frames, shading and arrows in their ASCII forms, no
# byte that is not ASCII, every row within its 80 columns.
start_book ascii "LANG=C LC_ALL=C"
wait_for ascii "Enter to Choose."
tm capture-pane -p -t ascii > "$work/ascii.screen"
LC_ALL=C grep -q $'[\x80-\xff]' "$work/ascii.screen" && fail "ascii: bytes that are not ASCII on the screen"
grep -qF -- "+------" "$work/ascii.screen" || fail "ascii: no frame drawn as + and -"
grep -qF -- "|" "$work/ascii.screen" || fail "ascii: no frame side drawn as |"
grep -qF -- "########" "$work/ascii.screen" || fail "ascii: no shading drawn as #"
[ "$(awk '{ if (length($0) > m) m = length($0) } END { print m }' "$work/ascii.screen")" -le 80 ] ||
  fail "ascii: a row is wider than 80 columns"
tm send-keys -t ascii Escape
finish ascii 0
echo "ok: an ASCII locale gets ASCII forms in 80 columns"

# Alt as Esc: saved before it is asked and put back at the end, as the
# bytes the terminal got show.
shell alt LANG=C.UTF-8
tm send-keys -t alt "script -q -c $book $work/alt.log" Enter
wait_for alt "Enter to Choose."
tm send-keys -t alt Escape
wait_shell alt
grep -qF $'\e[?1036s\e[?1036h' "$work/alt.log" || fail "alt: Alt as Esc was not saved before it was asked"
grep -qF $'\e[?1036r' "$work/alt.log" || fail "alt: Alt as Esc was not put back"
grep -qF $'\e[?1036l' "$work/alt.log" && fail "alt: Alt as Esc was forced off"
echo "ok: Alt as Esc saved and put back"

# No alternate screen: the end clears the screen, and the prompt comes on
# the last row.
shell plain "LANG=C.UTF-8 TERM=vt220"
tm send-keys -t plain "clear; $book" Enter
wait_for plain "Enter to Choose."
tm send-keys -t plain Escape
wait_shell plain
sleep 0.3
tm capture-pane -p -t plain > "$work/plain.screen"
[ -z "$(head -n 24 "$work/plain.screen" | tr -d ' \n')" ] || fail "plain: the reader's screen stayed"
expect_row plain 25 "ready>"
echo "ok: without an alternate screen the end leaves an empty screen and the last row"

# Ctrl-Z, then fg: the shell's lines of the stop stay where they were.
shell stop LANG=C.UTF-8
tm send-keys -t stop "echo before the book; $book" Enter
wait_for stop "Enter to Choose."
tm send-keys -t stop C-z
wait_for stop "Stopped"
tm send-keys -t stop "fg" Enter
wait_for stop "Enter to Choose."
tm send-keys -t stop Escape
wait_shell stop
tm send-keys -t stop "echo after the book" Enter
wait_for stop "after the book"
tm capture-pane -p -t stop > "$work/stop.screen"
grep -q "Stopped" "$work/stop.screen" || fail "stop: the Stopped line was written over"
[ "$(grep -n "Stopped" "$work/stop.screen" | head -n 1 | cut -d: -f1)" -lt \
  "$(grep -n "^after the book" "$work/stop.screen" | cut -d: -f1)" ] || fail "stop: the lines came out of order"
echo "ok: Ctrl-Z and fg keep the shell's lines"

# The command line.
start_book help "LANG=C.UTF-8" -h
finish help 0
wait_for help "Usage: handbook [CHAPTER]"
start_book bogus "LANG=C.UTF-8" --bogus
finish bogus 2
grep -qF "handbook: unknown option '--bogus'" "$work/bogus.err" || fail "bogus: it said \"$(cat "$work/bogus.err")\""
grep -qF "Usage: handbook [CHAPTER]" "$work/bogus.err" || fail "bogus: no usage"
start_book letter "LANG=C.UTF-8" 2 -x
finish letter 2
grep -qF "handbook: unknown option '-x'" "$work/letter.err" || fail "letter: it said \"$(cat "$work/letter.err")\""
for arg in -1 0 abc; do
  start_book "arg$arg" "LANG=C.UTF-8" "$arg"
  wait_for "arg$arg" "Enter to Choose."
  tm send-keys -t "arg$arg" Escape
  finish "arg$arg" 0
done
echo "ok: -h, unknown options, and arguments that are no option"
