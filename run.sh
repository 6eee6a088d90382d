#!/usr/bin/env bash
# Sets up and builds the two programs (Release, without the tests, in
# build-run), binds the sample handbook and opens it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --run build-run
build-run/quire-bind samples/handbook/book.toml -o build-run/handbook
exec build-run/handbook "$@"
