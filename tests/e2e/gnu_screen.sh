#!/usr/bin/env bash
# The bound handbook inside GNU screen with its defaults (itself in a tmux
# pane, outside tmux's variables): one Esc closes the find prompt and one
# more ends the run, since the mouse is left off there; QUIRE_MOUSE=buttons
# asks for the mouse all the same.
# Usage: gnu_screen.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/tmux_common.bash" "$1"
source_dir=$(cd "${2:-$(dirname "$0")/../..}" && pwd)
command -v screen > /dev/null || fail "GNU screen is not installed (scripts/setup.sh installs it)"
book=$work/handbook
"$build/quire-bind" "$source_dir/samples/handbook/book.toml" -o "$book" > "$work/bind.out" 2> "$work/bind.err" ||
  fail "quire-bind could not bind the handbook"
export HOME=$work
mkdir -p "$work/run" "$work/screen"
chmod 700 "$work/screen"
printf 'startup_message off\n' > "$work/screenrc"
lines=$(wc -l < "$source_dir/samples/handbook/texts/02-reading.txt")

# start_in_screen NAME ENV: the handbook's chapter 2 in GNU screen in a tmux session
# of 80x26 (screen's window: 80x25, its status line below), its exit code
# kept, the bytes it wrote logged.
start_in_screen() {
  tm new-session -d -s "$1" -x 80 -y 26 \
    "cd $work/run; env -u TMUX -u TMUX_PANE SCREENDIR=$work/screen LANG=C.UTF-8 $2 \
     screen -c $work/screenrc bash -c 'script -q -f -c \"$book 2\" $work/$1.log 2>$work/$1.err; echo \$? > $work/$1.rc; sleep 300'"
  wait_for "$1" "Top= 1/$lines "
}

start_in_screen plain ""
tm send-keys -t plain f
wait_for plain "Find : "
tm send-keys -t plain Escape
sleep 0.5
tm capture-pane -p -t plain | grep -qF "Find : " && fail "plain: one Esc did not close the find prompt"
tm send-keys -t plain Escape
wait_file "$work/plain.rc" "plain: one Esc did not end the run"
[ "$(cat "$work/plain.rc")" = 0 ] || fail "plain: exit code $(cat "$work/plain.rc")"
grep -qF $'\e[?1000h' "$work/plain.log" && fail "plain: the mouse was asked for"
echo "ok: one Esc at a time inside GNU screen"

start_in_screen buttons "QUIRE_MOUSE=buttons"
grep -qF $'\e[?1000h' "$work/buttons.log" || fail "buttons: QUIRE_MOUSE=buttons did not ask for the mouse"
tm send-keys -t buttons q
wait_file "$work/buttons.rc" "buttons: the run did not end"
echo "ok: QUIRE_MOUSE=buttons asks for the mouse inside GNU screen"
