# Shared by tmux_common.bash and xterm_common.bash: waiting for a file, and
# the checks on how a program run in a terminal ended. Uses the fail of the
# file that sources it.

# wait_file FILE MESSAGE: until FILE exists and is not empty (5 seconds at
# most); otherwise fails with MESSAGE.
wait_file() {
  for _ in $(seq 1 50); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$2"
}

# finish NAME [CODE]: the command run as NAME ended, with exit code CODE (0
# when not given), and left the terminal's settings as it found them (the
# stty -g output in $work/NAME.before and $work/NAME.after).
finish() {
  local name=$1 expected=${2:-0} rc
  wait_file "$work/$name.after" "$name: the program did not end"
  rc=$(cat "$work/$name.rc")
  [ "$rc" = "$expected" ] || fail "$name: exit code $rc, expected $expected"
  cmp -s "$work/$name.before" "$work/$name.after" ||
    fail "$name: stty -g before $(cat "$work/$name.before"), after $(cat "$work/$name.after")"
  echo "ok: $name (exit code $rc, terminal given back)"
}
