#!/usr/bin/env bash
# quire-web-edition writes the new page beside the old one and renames it in:
# on a disk too full for the new page the old page stays whole, the tool
# says why, and no temporary file is left. A page written where there is
# room replaces the old one.
# Usage: web_edition_full_disk.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'umount "$work/disk" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
tool=$build/quire-web-edition
page=$build/quire-page.html
if [ ! -x "$tool" ] || [ ! -f "$page" ]; then
  echo "skip: no web build (quire-web-edition and quire-page.html) in $build"
  exit 0
fi

cat > "$work/book.toml" <<'TOML'
[[chapter]]
title = "A"
text = "a"
TOML
"$build/quire-bind" "$work/book.toml" -o "$work/tea" --reader "$build/quire" > /dev/null ||
  fail "the book did not bind"

# A small file system of its own in a mount namespace (as root, or as a user
# who may map themself to root in one), smaller than the new page.
mkdir "$work/disk"
way=
for try in "unshare -m" "unshare -rm"; do
  if $try sh -c "mount -t tmpfs -o size=256k none '$work/disk'" 2> /dev/null; then
    way=$try
    break
  fi
done
[ -n "$way" ] || { echo "skip: no mount namespace for a small file system"; exit 0; }

head -c 100000 /dev/zero | tr '\0' 'o' > "$work/old.html"
rc=0
$way sh -c "mount -t tmpfs -o size=256k none '$work/disk' &&
  cp '$work/old.html' '$work/disk/tea.html' &&
  '$tool' '$work/tea' --page '$page' -o '$work/disk/tea.html' 2> '$work/full.err'; echo \$? > '$work/full.rc'
  cp '$work/disk/tea.html' '$work/after.html'; ls -A '$work/disk' > '$work/left.txt'" || rc=$?
[ "$rc" = 0 ] || fail "the namespace run failed ($rc)"
[ "$(cat "$work/full.rc")" != 0 ] || fail "the web edition was written on a full disk"
cmp -s "$work/old.html" "$work/after.html" || fail "the old page was not left whole ($(wc -c < "$work/after.html") bytes)"
[ "$(cat "$work/left.txt")" = "tea.html" ] || fail "files left on the disk: $(cat "$work/left.txt")"
grep -q "tea.html" "$work/full.err" || fail "the error does not name the page: $(cat "$work/full.err")"
echo "ok: a full disk leaves the old page whole"

cp "$work/old.html" "$work/roomy.html"
"$tool" "$work/tea" --page "$page" -o "$work/roomy.html" || fail "the web edition was not written"
cmp -s "$work/old.html" "$work/roomy.html" && fail "the old page was not replaced"
grep -q 'id="quire-book"' "$work/roomy.html" || fail "the new page holds no book"
echo "ok: with room the new page replaces the old one"
