#!/usr/bin/env bash
# Whom the reader trusts with a book's commands, on a machine shared with
# others: a bound book runs its own commands unasked only when it is sure the
# file it reads is its own. Without /proc it finds its file by the name it
# was started by, looked up in PATH as the shell did, never a planted file of
# that name in the current directory; a link there named after the reader
# does not make another book its own. The consent window shows every byte of
# the command that is not plain printable ASCII as a visible escape, and
# takes no answer typed before it was shown.
# Usage: consent_trust.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
quire=$build/quire
[ -x "$quire" ] && [ -x "$build/quire-bind" ] || { echo "FAIL: quire or quire-bind missing in $build"; exit 1; }

heading="This book wants to run a command on your computer:"

# bind NAME OUT TITLE COMMAND: a book whose opening command is COMMAND.
bind() {
  cat > "$work/$1.toml" <<TOML
title_lines = ["$3", "", ""]
opening_command = "$4"

[[chapter]]
title = "First chapter"
text = "The text of $3."

[[chapter]]
title = "Second chapter"
text = "More text."
TOML
  "$build/quire-bind" "$work/$1.toml" -o "$2" --reader "$quire" > /dev/null 2> "$work/bind-$1.err" ||
    fail "$1 did not bind"
}

# start_shell NAME DIR COMMAND: runs the shell command in DIR, with a swap
# directory of its own.
start_shell() {
  local name=$1 dir=$2
  shift 2
  mkdir -m 700 "$work/swap-$name"
  start "$name" "$dir" env LANG=C.UTF-8 "QUIRE_SWAP_DIR=$work/swap-$name" "sh -c '$*'"
}

mkdir -p "$work/bin" "$work/planted" "$work/linked"
bind tea "$work/bin/tea" "Tea book" "echo tea > tea.mark"
bind planted "$work/planted/tea" "Planted book" "echo planted > planted.mark"
cp "$work/bin/tea" "$work/linked/tea.book"
ln -s tea.book "$work/linked/quire"

# Without /proc: a mount namespace of its own, with an empty file system over
# /proc (as root, or as a user who may map themself to root in a namespace).
hide_proc=
# A build with the sanitizers cannot run without /proc: their run time reads
# its memory map there.
grep -q '^QUIRE_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2> /dev/null && hide_proc=none
for way in "unshare -m" "unshare -rm"; do
  [ -z "$hide_proc" ] || break
  if $way sh -c 'mount -t tmpfs none /proc && [ ! -e /proc/self/exe ]' 2> /dev/null; then
    hide_proc=$way
    break
  fi
done
if [ -z "$hide_proc" ] || [ "$hide_proc" = none ]; then
  echo "skip: no mount namespace to hide /proc in, or a build with the sanitizers"
else
  without_proc() { echo "$hide_proc sh -c \"mount -t tmpfs none /proc && exec $*\""; }

  # A bound book started through PATH reads itself, not ./tea.
  start_shell path "$work/planted" "$(without_proc "env PATH=$work/bin:/usr/bin:/bin tea")"
  wait_for path "Tea book"
  wait_file "$work/planted/tea.mark" "the bound book did not run its own opening command"
  [ ! -e "$work/planted/planted.mark" ] || fail "the planted book's opening command ran"
  tm send-keys -t path Escape
  wait_file "$work/path.rc" "path: the reader did not end"
  echo "ok: without /proc a bound book started through PATH reads itself, not a planted file"

  # The unbound reader started through PATH, beside a link ./quire to the book.
  start_shell linked "$work/linked" "$(without_proc "env PATH=$build:/usr/bin:/bin quire tea.book")"
  wait_for linked "$heading"
  [ ! -e "$work/linked/tea.mark" ] || fail "the opening command ran before the question"
  tm send-keys -t linked n
  wait_for linked "Tea book"
  tm send-keys -t linked Escape
  wait_file "$work/linked.rc" "linked: the reader did not end"
  [ ! -e "$work/linked/tea.mark" ] || fail "the opening command ran though refused"
  echo "ok: without /proc a link named after the reader does not make a book its own"
fi

# A "y" typed before the reader started does not answer the window.
mkdir -p "$work/ahead"
start_shell ahead "$work/ahead" "sleep 1; $quire $work/bin/tea"
sleep 0.3
tm send-keys -t ahead y
wait_for ahead "$heading"
sleep 0.5
wait_for ahead "$heading"
[ ! -e "$work/ahead/tea.mark" ] || fail "a key typed ahead answered the window"
tm send-keys -t ahead y
wait_file "$work/ahead/tea.mark" "a Y typed with the window shown did not answer it"
wait_for ahead "Tea book"
tm send-keys -t ahead Escape
wait_file "$work/ahead.rc" "ahead: the reader did not end"
echo "ok: keys typed before the window was shown do not answer it"
