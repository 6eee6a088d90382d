#!/usr/bin/env bash
# The bound handbook in a real XTerm on the terminals people have, and the
# terminal left as it was found: TERM=vt100 draws without its padding
# markers; in a Latin-1 locale the screen is Latin-1, "Café" as its own
# letters, frames in ASCII forms, every row 80 columns, and a typed é is
# found; Alt sends Esc again after the run where the user had it so;
# without an alternate screen the end leaves an empty screen and the shell
# on the last row; Ctrl-Z and fg keep the shell's "Stopped" line; -h shows
# the help and an unknown option is refused with exit code 2.
# Usage: xterm_terminals.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/xterm_common.bash" "$1" "$2"

# no_padding NAME: the window shows no padding marker.
no_padding() {
  print_screen "$1" || fail "$1: the window's text could not be printed"
  if grep -qF '$<' "$work/$1.screen"; then fail "$1: padding markers on the screen"; fi
}

start_xterm vt100 80x25 -tn vt100 -- env TERM=vt100 "$book"
wait_screen vt100 "Enter to Choose."
expect_row vt100 3 "The Handbook"
no_padding vt100
keys vt100 Return
wait_screen vt100 "Top= 1/"
no_padding vt100
keys vt100 Escape
sleep 0.3
keys vt100 Escape
finish vt100 0
echo "ok: TERM=vt100 draws without padding markers"

# A book with letters beyond ASCII, in the Latin-1 locale that
# scripts/setup.sh makes into the build directory.
locales=$build/locale
[ -e "$locales/en_US.ISO-8859-1/LC_CTYPE" ] || fail "no Latin-1 locale in $locales (scripts/setup.sh makes it)"
mkdir -p "$work/latin"
{
  printf 'title_lines = ["Caf\xc3\xa9 and cr\xc3\xa8me"]\n[[chapter]]\ntitle = "Menu"\nfile = "menu.txt"\n'
  printf '[[chapter]]\ntitle = "Other"\ntext = "x"\n'
} > "$work/latin/book.toml"
{
  for i in $(seq 1 39); do echo "Line $i"; done
  printf 'A caf\xc3\xa9 au lait, \xc2\xbd price \xe2\x96\x91\xe2\x96\x91\n'
  for i in $(seq 41 60); do echo "Line $i"; done
} > "$work/latin/menu.txt"
"$build/quire-bind" "$work/latin/book.toml" -o "$work/latin/book" > "$work/latin.bind.out" 2> "$work/latin.bind.err" ||
  fail "quire-bind could not bind the Latin-1 test book"
export LOCPATH=$locales
# Under the sanitizers: the C library keeps what LOCPATH makes it build.
lsan_found=${LSAN_OPTIONS-}
export LSAN_OPTIONS="suppressions=$source_dir/tests/e2e/locale_path.supp${lsan_found:+:$lsan_found}"
xterm_locale=en_US.ISO-8859-1 start_xterm latin 80x25 -- "$work/latin/book"
wait_screen latin "Enter to Choose."
# XTerm prints its screen in UTF-8 whatever its locale: what shows as
# "Café" prints so, what shows as "CafÃ©" (UTF-8 taken as Latin-1) too.
print_screen latin || fail "latin: the window's text could not be printed"
grep -qF "Café and crème" "$work/latin.screen" || fail "latin: the title is not in Latin-1"
grep -qF -- "+-----" "$work/latin.screen" || fail "latin: the frame is not drawn as + and -"
grep -qF "Ã" "$work/latin.screen" && fail "latin: UTF-8 on a Latin-1 screen"
[ "$(LC_ALL=C.UTF-8 wc -L < "$work/latin.screen")" -le 80 ] ||
  fail "latin: a row is wider than 80 columns"
keys latin Return
wait_screen latin "Top= 1/60 "
keys latin f
wait_screen latin "Find : "
type_text latin "caf"
keys latin eacute Return
wait_screen latin "Top= 37/60 "
grep -qF "A café au lait, ½ price ##" "$work/latin.screen" || fail "latin: the line is not in Latin-1"
keys latin Escape
sleep 0.3
keys latin Escape
finish latin 0
unset LOCPATH
if [ -n "$lsan_found" ]; then LSAN_OPTIONS=$lsan_found; else unset LSAN_OPTIONS; fi
echo "ok: a Latin-1 locale gets Latin-1, and a typed e acute is found"

# Alt as Esc where the user has it so: still so after the run. The keys
# typed after it are read raw.
cat > "$work/alt.sh" << EOF
"$book"
saved=\$(stty -g)
stty raw -echo
echo reading > "$work/alt.ready"
timeout --foreground 3 cat > "$work/alt.keys"
stty "\$saved"
EOF
start_xterm alt 80x25 -xrm 'XTerm*metaSendsEscape: true' -- bash "$work/alt.sh"
wait_screen alt "Enter to Choose."
keys alt Escape
wait_file "$work/alt.ready" "alt: the handbook did not end"
keys alt alt+b
finish alt 0
[ "$(od -An -c "$work/alt.keys" | tr -d ' \n')" = '033b' ] ||
  fail "alt: Alt-b after the run sent $(od -An -c "$work/alt.keys")"
echo "ok: Alt still sends Esc after the run"

# No alternate screen: an empty screen, and the next output on the last row.
start_xterm plain 80x25 -tn vt220 -- bash -c "TERM=vt220 $book; printf shell-here; sleep 2"
wait_screen plain "Enter to Choose."
keys plain Escape
wait_screen plain "shell-here"
[ -z "$(head -n 24 "$work/plain.screen" | tr -d ' \n')" ] || fail "plain: the reader's screen stayed"
expect_row plain 25 "shell-here"
finish plain 0
echo "ok: without an alternate screen the end leaves an empty screen and the last row"

# Ctrl-Z, then fg, in an interactive shell.
start_xterm stop 80x25 -- bash -c "exec 2> /dev/tty; export PS1='ready> '; exec bash --norc --noprofile -i"
wait_screen stop "ready>"
type_text stop "echo before; $book"
keys stop Return
wait_screen stop "Enter to Choose."
keys stop ctrl+z
wait_screen stop "Stopped"
type_text stop "fg"
keys stop Return
wait_screen stop "Enter to Choose."
keys stop Escape
sleep 0.5
type_text stop "echo after-the-book"
keys stop Return
wait_screen stop "after-the-book"
stopped=$(grep -n "Stopped" "$work/stop.screen" | head -n 1 | cut -d: -f1) || true
[ -n "$stopped" ] || fail "stop: the Stopped line was written over"
[ "$stopped" -lt "$(grep -n "^after-the-book" "$work/stop.screen" | cut -d: -f1)" ] ||
  fail "stop: the lines came out of order"
type_text stop "exit"
keys stop Return
finish stop 0
echo "ok: Ctrl-Z and fg keep the shell's lines"

# The command line.
start_xterm help 80x25 -- bash -c "$book -h; echo help-shown; sleep 60"
wait_screen help "help-shown"
grep -qF "Usage: handbook [CHAPTER]" "$work/help.screen" || fail "help: -h did not show the usage"
stop_xterm help
start_xterm bogus 80x25 -- "$book" --bogus
finish bogus 2
grep -qF "handbook: unknown option '--bogus'" "$work/bogus.err" || fail "bogus: it said \"$(cat "$work/bogus.err")\""
start_xterm minus 80x25 -- "$book" -1
wait_screen minus "Enter to Choose."
keys minus Escape
finish minus 0
echo "ok: -h, an unknown option, and -1"
