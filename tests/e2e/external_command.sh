#!/usr/bin/env bash
# A command chapter in a real terminal: choosing it hands the terminal to the
# picture-show stand-in (started with its switch, the reader swapped out to
# a private swap file or to expanded memory), and when it ends the chapter
# menu is back. Usage: external_command.sh BUILD_DIR [SOURCE_DIR]
source "$(dirname "$0")/external_common.bash"

# The swap file: made only for this user, gone again afterwards.
start_book file QUIRE_NO_EMS=1
tm send-keys -t file Enter
wait_for file "Picture show running: press Enter"
expect_file vorpix.out "args: /VX one.pcx two.pcx"
expect_file vorpix.out "swap: $work/swap-file/~vxtemp.001 [1-9][0-9]* 600"
tm send-keys -t file Enter
wait_for file "Show pictures"
wait_for file "Words"
[ -z "$(ls -A "$work/swap-file")" ] || fail "file: the swap file stayed after the command"
tm send-keys -t file Escape
finish_book file
echo "ok: command chapter through the swap file"

# Expanded memory: no swap file at all.
rm -f "$work/vorpix.out"
start_book ems
tm send-keys -t ems Enter
wait_for ems "Picture show running: press Enter"
expect_file vorpix.out "args: /VX one.pcx two.pcx"
expect_file vorpix.out "expanded memory held"
grep -q '^swap:' "$work/vorpix.out" && fail "ems: a swap file was made"
tm send-keys -t ems Enter
wait_for ems "Show pictures"
tm send-keys -t ems Escape
finish_book ems
echo "ok: command chapter through expanded memory"
