#!/usr/bin/env bash
# Output that cannot go anywhere never holds the reader: a print to a
# spooler that never reads ends at once on SIGTERM (exit code 143, terminal
# given back) and on Ctrl-C (the break report, exit code 1), and the spooler
# is ended with the run, not left behind; a swap file
# beyond the file-size limit fails (the command is not run, no cut file
# stays, the reader goes on); swap files left by killed readers do not stop
# a command. Usage: blocked_output.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
[ -x "$build/quire" ] && [ -x "$build/quire-bind" ] || { echo "FAIL: quire or quire-bind missing in $build"; exit 1; }

# A chapter of nearly 57,000 bytes of print: twice that is more than a pipe
# holds, so the second print of it blocks on a spooler that never reads.
for i in $(seq 1 790); do printf 'Line %03d of a long chapter that is printed to a spooler which never reads.\n' "$i"; done |
  cut -c1-70 > "$work/long.txt"
cat > "$work/book.toml" <<'TOML'
title_lines = ["Blocked output", "", ""]

[[chapter]]
title = "Run a program"
text = "# echo ran > ran.mark"

[[chapter]]
title = "Long chapter"
file = "long.txt"
print_enabled = true
positions_enabled = false
TOML
"$build/quire-bind" "$work/book.toml" -o "$work/book" > /dev/null 2> "$work/bind.err" --reader "$build/quire" ||
  fail "the book did not bind"
# The spooler notes its process id and never reads its input.
printf '#!/bin/sh\necho $$ > "$SPOOLER_PID"\nexec sleep 100\n' > "$work/spooler.sh"
chmod +x "$work/spooler.sh"
spoolers=()
stop_spoolers() {
  local f
  for f in "${spoolers[@]}"; do [ -s "$f" ] && kill "$(cat "$f")" 2>/dev/null || true; done
  cleanup
}
trap stop_spoolers EXIT

# start_book NAME SHELL-PREFIX [ENV...]: runs the bound book in its own
# directory, after SHELL-PREFIX (a shell command, or ":"), with a swap
# directory of its own, until it shows its chapters.
start_book() {
  local name=$1 prefix=$2
  shift 2
  [ -d "$work/swap-$name" ] || mkdir -m 700 "$work/swap-$name"
  start "$name" "$work/$name" "$prefix;" env LANG=C.UTF-8 "QUIRE_SWAP_DIR=$work/swap-$name" "$@" ../book
  wait_for "$name" "Long chapter"
}

# print_blocked NAME: the long chapter printed until a print blocks.
print_blocked() {
  tm send-keys -t "$1" Down Enter
  wait_for "$1" "Line 001"
  local i
  for i in 1 2 3; do
    tm send-keys -t "$1" M-p
    sleep 0.5
    if tm capture-pane -p -t "$1" | grep -qF "Printing.."; then
      sleep 0.5
      tm capture-pane -p -t "$1" | grep -qF "Printing.." && return 0
    fi
  done
  fail "$1: no print blocked"
}

# spooler_gone NAME: the spooler of session NAME no longer runs (a zombie
# that no one has reaped yet has ended too).
spooler_gone() {
  local pid state
  pid=$(cat "$work/$1.spooler")
  [ -n "$pid" ] || fail "$1: the spooler never started"
  state=$(ps -o stat= -p "$pid" || true)
  [ -n "$state" ] && [[ $state != Z* ]] && fail "$1: the spooler $pid still runs after the reader ended ($state)"
  return 0
}

# The process of the reader in session NAME.
reader_pid() { ps -o pid= --ppid "$(tm display-message -p -t "$1" '#{pane_pid}')" | head -1 | tr -d ' '; }

# SIGTERM while the print is blocked: the run ends within a second.
spoolers+=("$work/term.spooler")
start_book term : "SPOOLER_PID=$work/term.spooler" "QUIRE_PRINTER='|$work/spooler.sh'"
print_blocked term
pid=$(reader_pid term)
[ -n "$pid" ] || fail "term: no reader process"
kill -TERM "$pid"
for _ in $(seq 1 10); do [ -s "$work/term.after" ] && break; sleep 0.1; done
[ -s "$work/term.after" ] || fail "term: still running a second after SIGTERM"
finish term 143
spooler_gone term
echo "ok: SIGTERM ends a blocked print at once (143, terminal given back, no spooler left)"

# Ctrl-C while the print is blocked: the break report, then exit code 1.
spoolers+=("$work/break.spooler")
start_book break : "SPOOLER_PID=$work/break.spooler" "QUIRE_PRINTER='|$work/spooler.sh'"
print_blocked break
tm send-keys -t break C-c
wait_for break "Abnormal exit: - BREAK Key pressed."
tm send-keys -t break Enter
finish break 1
spooler_gone break
echo "ok: Ctrl-C ends a blocked print through the break report, and its spooler"

# A file-size limit below the reader's image: the swap fails, the command
# does not run, nothing is left, and the reader goes on; with expanded
# memory offered too (its memory file is under the same limit).
for name in limit-file limit-ems; do
  setting=""
  [ "$name" = limit-file ] && setting=QUIRE_NO_EMS=1
  start_book "$name" "ulimit -f 16" $setting
  tm send-keys -t "$name" Enter
  sleep 0.5
  wait_for "$name" "Long chapter"
  [ -e "$work/$name/ran.mark" ] && fail "$name: the command ran"
  [ -z "$(ls -A "$work/swap-$name")" ] || fail "$name: left $(ls -A "$work/swap-$name")"
  tm send-keys -t "$name" Escape
  finish "$name" 0
done
echo "ok: under ulimit -f 16 the command is not run and no swap file is left"

# Nine swap files of killed readers: the first is taken over, the command
# runs, and the name is free again afterwards.
for name in stale-file stale-ems; do
  setting=""
  [ "$name" = stale-file ] && setting=QUIRE_NO_EMS=1
  mkdir -m 700 "$work/swap-$name"
  for n in 1 2 3 4 5 6 7 8 9; do head -c 4096 /dev/zero > "$work/swap-$name/~vxtemp.00$n"; done
  chmod 600 "$work/swap-$name"/*
  start_book "$name" : $setting
  tm send-keys -t "$name" Enter
  wait_file "$work/$name/ran.mark" "$name: the command did not run"
  wait_for "$name" "Long chapter"
  tm send-keys -t "$name" Escape
  finish "$name" 0
done
[ ! -e "$work/swap-stale-file/~vxtemp.001" ] || fail "stale-file: the stale swap file was not taken over"
[ "$(ls -A "$work/swap-stale-file" | wc -l)" = 8 ] || fail "stale-file: $(ls -A "$work/swap-stale-file")"
echo "ok: nine stale swap files do not stop a command"
