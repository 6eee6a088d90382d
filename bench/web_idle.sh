#!/usr/bin/env bash
# The sample handbook's web edition at rest: timer callbacks a second and
# the share of a core of the page's renderer in the menu, a chapter and the
# find prompt, beside a plain page of the same chapter's text. Not run by
# the tests. Usage: bench/web_idle.sh [BUILD_DIR] [SECONDS]
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
seconds=${2:-5}
html=$build/handbook.html
[ -e "$html" ] || { echo "missing $html: build with Emscripten installed first" >&2; exit 1; }
[ -d "$source_dir/tests/web/node_modules/puppeteer-core" ] ||
  { echo "puppeteer-core is needed: QUIRE_SETUP_WEB=1 scripts/setup.sh" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>plain</title></head><body><pre>'
  sed 's/&/\&amp;/g; s/</\&lt;/g' "$source_dir/samples/handbook/texts/02-reading.txt"
  printf '</pre></body></html>\n'
} > "$work/plain.html"
node "$source_dir/bench/web_idle.js" "$html" "$work/plain.html" "$seconds"
