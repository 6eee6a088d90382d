#!/usr/bin/env bash
# The reader that cannot take its memory back after a definition's program:
# the program empties the swap file, cuts the expanded-memory file to
# nothing, or leaves the reader no room to open its memory again. The
# reader ends at once with 254, 253 or 255, with no report shown and no
# other code put in their place. Usage: external_lost_image.sh BUILD_DIR [SOURCE_DIR]
source "$(dirname "$0")/external_common.bash"

cat > "$work/define.sh" <<'SH'
#!/bin/sh
p=$PPID
while [ "$p" -gt 1 ] && [ "$(readlink /proc/$p/exe)" != "$BOOK" ]; do
  p=$(awk '/^PPid:/ { print $2 }' /proc/$p/status)
done
case $LOSE in
  file) for f in "$QUIRE_SWAP_DIR"/*; do : > "$f"; done ;;
  pages) for f in /proc/$p/fd/*; do case $(readlink "$f") in *quire-ems*) : > "$f";; esac; done ;;
  room) kb=$(awk '/^VmData:/ { print $2 }' /proc/$p/status)
        prlimit --pid "$p" --data=$(( (kb + 64) * 1024 )) ;;
esac
SH

# lose NAME CODE ENV...: H on the word runs the program; the book must end
# with CODE.
lose() {
  local name=$1 code=$2
  shift 2
  start_book "$name" "$@"
  tm send-keys -t "$name" Down Enter
  wait_for "$name" "Press H for the show word."
  tm send-keys -t "$name" h
  wait_file "$work/$name.rc" "$name: the book did not end"
  [ "$(cat "$work/$name.rc")" = "$code" ] || fail "$name: exit code $(cat "$work/$name.rc"), expected $code"
  tm capture-pane -p -t "$name" | grep -q "Abnormal exit" && fail "$name: a report was shown"
  echo "ok: $name ends with $code"
}

lose file 254 QUIRE_NO_EMS=1 LOSE=file
lose pages 253 LOSE=pages
lose room 255 QUIRE_NO_EMS=1 LOSE=room
