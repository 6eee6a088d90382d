# Shared by the end-to-end tests that run a program in a real terminal: a
# scratch folder and a private tmux server, both gone when the test ends, a
# program started in a pane and the checks on how it ended, and the waits
# and checks on what a pane shows. Sourced with BUILD_DIR as $1; sets build,
# work and sock, and defines tm, fail, start, finish, wait_file, wait_for and
# expect_row.

build=$(cd "$1" && pwd)
work=$(mktemp -d)
sock=quire-e2e-$$-$RANDOM
tm() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
# The panes' programs end on the hang-up the server's end sends them, and
# may still write as they go (an interactive shell its history, under a HOME
# in the scratch folder): the folder goes once they have ended.
cleanup() {
  local socket pids pid
  socket=$(tm display-message -p '#{socket_path}' 2>/dev/null || true)
  pids=$(tm list-panes -a -F '#{pane_pid}' 2>/dev/null || true)
  tm kill-server >/dev/null 2>&1 || true
  [ -n "$socket" ] && rm -f "$socket"
  for pid in $pids; do
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  done
  rm -rf "$work"
}
trap cleanup EXIT

# fail MESSAGE: says what went wrong, shows every pane and every non-empty
# *.err file of the scratch folder, and ends the test.
fail() {
  echo "FAIL: $*"
  local session f
  for session in $(tm list-sessions -F '#S' 2>/dev/null); do
    echo "--- pane $session"
    tm capture-pane -p -t "$session" 2>/dev/null || true
  done
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

terminal_type=screen-256color
infocmp tmux-256color >/dev/null 2>&1 && terminal_type=tmux-256color
printf 'set -g default-terminal %s\nset -g status off\n' "$terminal_type" > "$work/tmux.conf"

# wait_for NAME TEXT: until session NAME's pane shows the text (5 seconds at most).
wait_for() {
  for _ in $(seq 1 50); do
    tm capture-pane -p -t "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  fail "$1: \"$2\" did not appear"
}

# expect_row NAME ROW TEXT: row ROW (1-based) of session NAME's pane contains TEXT.
expect_row() {
  local line
  line=$(tm capture-pane -p -t "$1" | sed -n "$2p")
  [[ "$line" == *"$3"* ]] || fail "$1: row $2 is \"$line\", expected \"$3\""
}

source "$(dirname "${BASH_SOURCE[0]}")/program_end.bash"

# start NAME DIR COMMAND...: runs COMMAND (its words make one shell command
# line) as NAME: in a new session NAME whose pane is PANE_COLUMNS x PANE_ROWS
# (80 x 25 when not set), in the folder DIR, made when missing. The
# terminal's settings before and after go to $work/NAME.before and
# $work/NAME.after, the command's standard error to $work/NAME.err and its
# exit code to $work/NAME.rc; the pane stays open for its screen to be read.
start() {
  local name=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  tm new-session -d -s "$name" -x "${PANE_COLUMNS:-80}" -y "${PANE_ROWS:-25}" -c "$dir" \
    "stty -g > $work/$name.before; $* 2> $work/$name.err; echo \$? > $work/$name.rc; stty -g > $work/$name.after; sleep 300"
}
