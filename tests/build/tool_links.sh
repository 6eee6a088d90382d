#!/usr/bin/env bash
# The tools link the book format and the operating-system services, not the
# reader: neither quire-bind nor the web packager holds the toolkit (its
# entry, InitToolkit), the reader's start-up (RunReader) or a reader's
# stamp (quire_book_stamp), the symbol whose bytes quire-bind patches.
# Usage: tool_links.sh BUILD_DIR [NM]
set -euo pipefail
build=$1
nm=${2:-nm}
status=0
for program in quire-bind quire-web-edition; do
  [ -x "$build/$program" ] || { echo "FAIL: no $build/$program"; exit 1; }
  symbols=$("$nm" -C "$build/$program")
  for symbol in 'quire::InitToolkit(' 'quire::RunReader(' 'quire_book_stamp'; do
    if grep -qF -- "$symbol" <<<"$symbols"; then
      echo "FAIL: $program links $symbol"
      status=1
    fi
  done
done
[ "$status" = 0 ] && echo "ok: quire-bind and quire-web-edition link no toolkit, no reader start-up and no stamp"
exit "$status"
