#!/usr/bin/env bash
# Sets up and builds Quire, binds the sample handbook and opens it (the
# build also makes its web edition when Emscripten is installed).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
build/quire-bind samples/handbook/book.toml -o build/handbook
[ -f build/handbook.html ] && echo "The web edition is build/handbook.html: open it in a browser."
exec build/handbook "$@"
