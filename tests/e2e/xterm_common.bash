# Shared by the end-to-end tests that run the reader in a real XTerm: a
# private X server (Xvfb on a display of its own, so tests may run side by
# side), the sample handbook bound into a scratch folder, XTerm windows
# running a command there, keys typed into them with xdotool, and the
# window's text read back through XTerm's own print-screen. Everything
# started here is ended when the test ends.
# Sourced with BUILD_DIR SOURCE_DIR; sets build, source_dir, work and book,
# and defines fail, wait_file, start_xterm, keys, type_text,
# print_screen, wait_screen, expect_row, wait_size, finish and stop_xterm.

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
xvfb_pid=
declare -A xterm_pid window
cleanup() {
  local name
  for name in "${!xterm_pid[@]}"; do
    kill "${xterm_pid[$name]}" 2>/dev/null || true
    wait "${xterm_pid[$name]}" 2>/dev/null || true
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# fail MESSAGE: says what went wrong, shows what every window shows and every
# non-empty *.err file of the scratch folder, and ends the test.
fail() {
  echo "FAIL: $*"
  local name f
  for name in "${!window[@]}"; do
    echo "--- window $name"
    print_screen "$name" 2>/dev/null && cat "$work/$name.screen"
  done
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/program_end.bash"

for program in Xvfb xterm xdotool; do
  command -v "$program" >/dev/null || fail "$program is not installed (scripts/setup.sh installs it)"
done
[ -x "$build/quire-bind" ] && [ -x "$build/quire" ] || fail "the build has no quire and quire-bind"

# The X server writes the number of the display it found free.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.err" &
xvfb_pid=$!
wait_file "$work/display" "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")

# A fresh home and current directory: the saved files and reading positions
# go there.
mkdir -p "$work/home" "$work/run"
export HOME=$work/home
book=$work/handbook
"$build/quire-bind" "$source_dir/samples/handbook/book.toml" -o "$book" > "$work/bind.out" 2> "$work/bind.err" ||
  fail "quire-bind could not bind the handbook"

# start_xterm NAME GEOMETRY [XTERM_OPTION...] -- COMMAND...: opens an XTerm of
# GEOMETRY (columns x rows) running COMMAND in the run directory in a UTF-8
# locale (or the one named by xterm_locale). The terminal's device goes to NAME.tty, its size before the command
# (stty size) to NAME.size-before, its settings (stty -g) before and after to
# NAME.before and NAME.after, the command's exit code to NAME.rc and its
# standard error to NAME.err.
# Ctrl-Shift-F12 in the window prints its text to NAME.screen.
start_xterm() {
  local name=$1 geometry=$2 options=()
  shift 2
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  {
    echo "cd $work/run"
    echo "tty > $work/$name.tty"
    echo "stty size > $work/$name.size-before; stty -g > $work/$name.before"
    printf '%q ' "$@"
    echo "2> $work/$name.err"
    echo "echo \$? > $work/$name.rc"
    echo "stty -g > $work/$name.after"
    echo "sleep 120"
  } > "$work/$name.run"
  LANG=${xterm_locale:-C.UTF-8} LC_ALL=${xterm_locale:-C.UTF-8} xterm -geometry "$geometry" -fn fixed \
    -xrm "XTerm*printerCommand: cat > $work/$name.print && mv $work/$name.print $work/$name.screen" \
    -xrm 'XTerm*printerAutoClose: true' -xrm 'XTerm*printAttributes: 0' \
    -xrm 'XTerm*printerExtent: true' \
    -xrm 'XTerm*VT100.translations: #override Ctrl Shift<Key>F12: print()' \
    "${options[@]}" -e bash "$work/$name.run" 2> "$work/$name.xterm.err" &
  xterm_pid[$name]=$!
  window[$name]=$(timeout 10 xdotool search --sync --pid "${xterm_pid[$name]}" | head -n 1) || true
  [ -n "${window[$name]}" ] || fail "$name: no XTerm window appeared"
  wait_file "$work/$name.size-before" "$name: the command did not start in the XTerm"
}

# stop_xterm NAME: closes the window.
stop_xterm() {
  kill "${xterm_pid[$1]}" 2>/dev/null || true
  wait "${xterm_pid[$1]}" 2>/dev/null || true
  unset "xterm_pid[$1]" "window[$1]"
}

# keys NAME KEY...: types the keys (xdotool key names: alt+d, F1, Return,
# Escape, Down) into the window, one after the other.
keys() {
  local name=$1
  shift
  xdotool windowfocus --sync "${window[$name]}" key --delay 100 "$@"
}

# type_text NAME TEXT: types the text into the window.
type_text() {
  xdotool windowfocus --sync "${window[$1]}" type --delay 50 "$2"
}

# print_screen NAME: the window's text, one line a row, into NAME.screen.
print_screen() {
  rm -f "$work/$1.screen"
  xdotool windowfocus --sync "${window[$1]}" key ctrl+shift+F12 || return 1
  for _ in $(seq 1 30); do
    [ -e "$work/$1.screen" ] && return 0
    sleep 0.1
  done
  return 1
}

# wait_screen NAME TEXT: until the window shows the text (5 seconds at most).
wait_screen() {
  for _ in $(seq 1 20); do
    print_screen "$1" && grep -qF -- "$2" "$work/$1.screen" && return 0
    sleep 0.2
  done
  fail "$1: \"$2\" did not appear"
}

# expect_row NAME ROW TEXT: row ROW (1-based) of the window contains TEXT.
expect_row() {
  local line
  print_screen "$1" || fail "$1: the window's text could not be printed"
  line=$(sed -n "$2p" "$work/$1.screen")
  [[ "$line" == *"$3"* ]] || fail "$1: row $2 is \"$line\", expected \"$3\""
}

# wait_size NAME "ROWS COLUMNS": until the window's terminal has that size
# (5 seconds at most).
wait_size() {
  local size=
  for _ in $(seq 1 50); do
    size=$(stty -F "$(cat "$work/$1.tty")" size 2>/dev/null) || true
    [ "$size" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$1: the terminal is \"$size\" (rows columns), expected \"$2\""
}

