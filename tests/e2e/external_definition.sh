#!/usr/bin/env bash
# A definition whose command line runs a program, in a real terminal: H on a
# page with the word hands the terminal to the program, and when it ends the
# page is back as it was. Usage: external_definition.sh BUILD_DIR [SOURCE_DIR]
source "$(dirname "$0")/external_common.bash"

start_book words QUIRE_NO_EMS=1
tm send-keys -t words Down Enter
wait_for words "Press H for the show word."
tm send-keys -t words h
wait_for words "Definition program running: press Enter"
expect_file define.out "args: "
expect_file define.out "swap: $work/swap-words/~vxtemp.001 [1-9][0-9]* 600"
tm send-keys -t words Enter
wait_for words "Press H for the show word."
wait_for words "Top="
tm send-keys -t words Escape
wait_for words "Show pictures"
tm send-keys -t words Escape
finish_book words
echo "ok: a definition's command line"
