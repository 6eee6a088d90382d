#!/usr/bin/env bash
# Where the bound handbook keeps its reading positions, in a real terminal
# under tmux: a FIFO planted as handbook.BMK neither blocks the start nor
# outlives one SIGTERM; a planted symlink leaves the file it points to as it
# was; a run from a directory where no file can be made (/proc) keeps its
# position in the per-user state directory and offers it on the next run;
# two books whose names share their first eight letters keep separate files;
# a hang-up or SIGTERM inside a chapter keeps its position.
# Usage: reading_positions.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
bind=$build/quire-bind
[ -x "$bind" ] || { echo "FAIL: $bind is missing"; exit 1; }
# A reader that is still running when the test ends (one blocked for good)
# is ended with it.
end_readers() {
  local f
  for f in "$work"/*.pid; do [ -s "$f" ] && kill -KILL "$(cat "$f")" 2>/dev/null || true; done
  cleanup
}
trap end_readers EXIT

mkdir -p "$work/home" "$work/run"
export HOME=$work/home
unset XDG_STATE_HOME
book=$work/handbook
"$bind" "$source_dir/samples/handbook/book.toml" -o "$book" > "$work/bind.out" 2> "$work/bind.err" ||
  fail "quire-bind could not bind the handbook"
lines=$(wc -l < "$source_dir/samples/handbook/texts/02-reading.txt")

# start_reader NAME DIR COMMAND...: runs the command in DIR, recording its
# process id in $work/NAME.pid. The session has HOME and, when set,
# XDG_STATE_HOME of the test (the tmux server keeps the environment it was
# started with).
start_reader() {
  local name=$1 dir=$2
  shift 2
  start "$name" "$dir" LANG=C.UTF-8 "HOME=$HOME" ${XDG_STATE_HOME:+"XDG_STATE_HOME=$XDG_STATE_HOME"} \
    "bash -c 'echo \$\$ > $work/$name.pid; exec $*'"
}
keys() { local name=$1; shift; tm send-keys -t "$name" "$@"; }

# read_chapter_two NAME: opens chapter 2, pages down once and leaves the
# pager and the menu, so that line 25 is kept for chapter 2.
read_chapter_two() {
  wait_for "$1" "Enter to Choose."
  keys "$1" Down Enter
  wait_for "$1" "Top= 1/$lines "
  keys "$1" PgDn
  wait_for "$1" "Top= 25/$lines "
  keys "$1" Escape
  wait_for "$1" "►  Reading keys"
  keys "$1" Escape
}

# stored FILE: the top line kept for chapter 2 in a reading-position file.
stored() { od -An -tu2 -j2 -N2 "$1" | tr -d ' '; }

state=$HOME/.local/state/quire

# 1. A FIFO as handbook.BMK: the title screen comes up, and one SIGTERM ends
# the run within a second, with 128 + 15 and the terminal given back.
mkdir "$work/fifo"
mkfifo "$work/fifo/handbook.BMK"
start_reader fifo "$work/fifo" "$book"
wait_for fifo "Enter to Choose."
kill -TERM "$(cat "$work/fifo.pid")"
for _ in $(seq 1 10); do
  [ -s "$work/fifo.after" ] && break
  sleep 0.1
done
[ -s "$work/fifo.after" ] || fail "fifo: one SIGTERM did not end the run within a second"
finish fifo 143
[ -p "$work/fifo/handbook.BMK" ] || fail "fifo: the FIFO was replaced"

# 2. A symlink as handbook.BMK, pointing at another user's file of 560
# bytes, mode 0640: the file stays as it was, the position goes to the state
# directory.
mkdir "$work/link"
head -c 560 /dev/urandom > "$work/victim"
cp "$work/victim" "$work/victim.orig"
chmod 0640 "$work/victim"
[ "$(id -u)" = 0 ] && chown 65534:65534 "$work/victim"
before=$(stat -c '%s %u %g %a' "$work/victim")
ln -s "$work/victim" "$work/link/handbook.BMK"
start_reader link "$work/link" "$book"
read_chapter_two link
finish link 0
[ -L "$work/link/handbook.BMK" ] || fail "link: the symlink was replaced"
cmp -s "$work/victim" "$work/victim.orig" || fail "link: the file behind the symlink was changed"
[ "$(stat -c '%s %u %g %a' "$work/victim")" = "$before" ] ||
  fail "link: the file behind the symlink is now $(stat -c '%s %u %g %a' "$work/victim"), was $before"
[ "$(stat -c %s "$state/handbook.BMK")" = 500 ] || fail "link: no 500-byte handbook.BMK in the state directory"
[ "$(stored "$state/handbook.BMK")" = 25 ] || fail "link: the state directory keeps line $(stored "$state/handbook.BMK")"
[ "$(stat -c %a "$state")" = 700 ] || fail "link: the state directory has mode $(stat -c %a "$state")"
echo "ok: link (target unchanged, position in the state directory)"
rm -rf "$HOME/.local"

# 3. From /proc, where no file can be made: the position is kept in the
# state directory ($XDG_STATE_HOME, its parents made as needed) and the
# next run from there offers it.
export XDG_STATE_HOME=$work/xdg/state
start_reader closed /proc "$book"
read_chapter_two closed
finish closed 0
[ "$(stored "$XDG_STATE_HOME/quire/handbook.BMK")" = 25 ] || fail "closed: no position in \$XDG_STATE_HOME/quire"
[ "$(stat -c %a "$XDG_STATE_HOME/quire")" = 700 ] || fail "closed: the state directory is not 0700"
start_reader again /proc "$book"
wait_for again "Enter to Choose."
keys again Down Enter
wait_for again "You have already started this Chapter. Resume (y/n) ?"
keys again y
wait_for again "Top= 25/$lines "
keys again q
wait_for again "►  Reading keys"
keys again Escape
finish again 0
unset XDG_STATE_HOME

# 4. Two books named alike in their first eight letters keep their own
# positions, each file named after the whole name.
cp "$book" "$work/teabook-2024"
cp "$book" "$work/teabook-2025"
start_reader tea24 "$work/run" "$work/teabook-2024"
read_chapter_two tea24
finish tea24 0
[ "$(stored "$work/run/teabook-2024.BMK")" = 25 ] || fail "tea24: teabook-2024.BMK does not keep line 25"
start_reader tea25 "$work/run" "$work/teabook-2025"
wait_for tea25 "Enter to Choose."
keys tea25 Down Enter
wait_for tea25 "Top= 1/$lines "
tm capture-pane -p -t tea25 | grep -qF "Resume (y/n)" && fail "tea25: offered the other book's position"
keys tea25 Escape
wait_for tea25 "►  Reading keys"
keys tea25 Escape
finish tea25 0
[ "$(stored "$work/run/teabook-2025.BMK")" = 1 ] || fail "tea25: teabook-2025.BMK does not keep line 1"
[ ! -e "$work/run/teabook-.BMK" ] || fail "tea: a shared teabook-.BMK was written"
echo "ok: two long names keep separate positions"

# 5. Closing the window (SIGHUP) or SIGTERM inside a chapter keeps its
# position as leaving it would: the run ends with 128 + the signal and the
# terminal given back, and the file holds the line at the top of the page.
for sig in HUP TERM; do
  name=sig$sig
  mkdir "$work/$name"
  start_reader "$name" "$work/$name" "$book"
  wait_for "$name" "Enter to Choose."
  keys "$name" Down Enter
  wait_for "$name" "Top= 1/$lines "
  keys "$name" PgDn
  wait_for "$name" "Top= 25/$lines "
  kill "-$sig" "$(cat "$work/$name.pid")"
  finish "$name" "$((128 + $(kill -l "$sig")))"
  [ -f "$work/$name/handbook.BMK" ] || fail "$name: no handbook.BMK was written"
  [ "$(stored "$work/$name/handbook.BMK")" = 25 ] ||
    fail "$name: handbook.BMK keeps line $(stored "$work/$name/handbook.BMK"), not 25"
  echo "ok: SIG$sig inside a chapter keeps its position"
done

# 6. The window itself closed: its terminal goes away under the reader,
# which reads the end of its input, and the hang-up signal comes as well,
# from the system and from the shell, as often twice as once. The position
# is kept all the same, on a page and with the find prompt open over it, and
# the reader is gone once the window is.
for shown in page prompt; do
  name=closed-$shown
  mkdir "$work/$name"
  start_reader "$name" "$work/$name" "$book"
  wait_for "$name" "Enter to Choose."
  keys "$name" Down Enter
  wait_for "$name" "Top= 1/$lines "
  keys "$name" PgDn
  wait_for "$name" "Top= 25/$lines "
  if [ "$shown" = prompt ]; then
    keys "$name" f
    wait_for "$name" "Find :"
    keys "$name" -l "keys"
    wait_for "$name" "Find : keys"
  fi
  pid=$(cat "$work/$name.pid")
  tm kill-session -t "$name"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$name: the reader outlived its window"
  [ -f "$work/$name/handbook.BMK" ] || fail "$name: no handbook.BMK was written"
  [ "$(stored "$work/$name/handbook.BMK")" = 25 ] ||
    fail "$name: handbook.BMK keeps line $(stored "$work/$name/handbook.BMK"), not 25"
  leftovers=$(find "$work/$name" -name '.*.new')
  [ -z "$leftovers" ] || fail "$name: temporary files left: $leftovers"
  echo "ok: the window closed on a $shown keeps its position"
done
