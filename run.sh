#!/usr/bin/env bash
# Sets up and builds the two programs (Release, without the tests, in
# build-run), binds the sample handbook and opens it. Where Emscripten is
# installed it also makes the handbook's web edition, build-run/handbook.html.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --run build-run
build-run/quire-bind samples/handbook/book.toml -o build-run/handbook
if command -v emcmake >/dev/null; then
  cmake --build build-run --target web_handbook >/dev/null &&
    echo "The web edition is build-run/handbook.html: open it in a browser."
fi
exec build-run/handbook "$@"
