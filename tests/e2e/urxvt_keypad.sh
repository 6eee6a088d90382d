#!/usr/bin/env bash
# The bound handbook in rxvt-unicode under Xvfb, its keypad typed through
# the X server: the keypad's Up arrow scrolls a line up, and its digits type
# digits at the go-to-line prompt. The reader does not ask for the keypad's
# application mode, in which rxvt-unicode gives the arrows the digits'
# sequences.
# Usage: urxvt_keypad.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/xterm_common.bash" "$1" "$2"
command -v urxvt > /dev/null || fail "rxvt-unicode is not installed (scripts/setup.sh installs it)"
lines=$(wc -l < "$source_dir/samples/handbook/texts/02-reading.txt")

# start_urxvt NAME COMMAND...: an rxvt-unicode of 80x25 running the command
# in the run directory, its exit code kept; the Print key sends the window's
# text to NAME.screen.
start_urxvt() {
  local name=$1
  shift
  printf 'cd %q; %s 2> %q; echo $? > %q\n' "$work/run" "$(printf '%q ' "$@")" "$work/$name.err" \
    "$work/$name.rc" > "$work/$name.run"
  LANG=C.UTF-8 LC_ALL=C.UTF-8 urxvt -geometry 80x25 \
    -print-pipe "cat > $work/$name.print && mv $work/$name.print $work/$name.screen" \
    -e bash "$work/$name.run" 2> "$work/$name.urxvt.err" &
  xterm_pid[$name]=$!
  window[$name]=$(timeout 10 xdotool search --sync --pid "${xterm_pid[$name]}" | head -n 1) || true
  [ -n "${window[$name]}" ] || fail "$name: no rxvt-unicode window appeared"
}

# The window's text, through rxvt-unicode's own print.
print_screen() {
  rm -f "$work/$1.screen"
  xdotool windowfocus --sync "${window[$1]}" key Print || return 1
  for _ in $(seq 1 30); do
    [ -e "$work/$1.screen" ] && return 0
    sleep 0.1
  done
  return 1
}

start_urxvt keypad "$book" 2
wait_screen keypad "Top= 1/$lines "
keys keypad Next
wait_screen keypad "Top= 25/$lines "
keys keypad KP_Up
wait_screen keypad "Top= 24/$lines "
keys keypad KP_Down KP_Down
wait_screen keypad "Top= 26/$lines "
keys keypad g
wait_screen keypad "Line # "
keys keypad KP_3 KP_0
wait_screen keypad "Line # 30"
keys keypad KP_Enter
wait_screen keypad "Top= 30/$lines "
keys keypad Escape
wait_file "$work/keypad.rc" "keypad: the handbook did not end"
[ "$(cat "$work/keypad.rc")" = 0 ] || fail "keypad: exit code $(cat "$work/keypad.rc")"
echo "ok: the keypad's arrows and digits in rxvt-unicode"
