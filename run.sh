#!/usr/bin/env bash
# Sets up and builds Quire, binds the sample handbook and opens it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
build/quire-bind samples/handbook/book.toml -o build/handbook
exec build/handbook "$@"
