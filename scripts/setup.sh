#!/usr/bin/env bash
# Installs what building (and testing) Quire needs, when it is missing, from
# Debian's packages (through sudo when not root), then configures and builds
# the given build directory (default: build).
#   scripts/setup.sh [BUILD_DIR] [CMAKE_ARGS...]        everything, with the tests
#   scripts/setup.sh --run [BUILD_DIR] [CMAKE_ARGS...]  only quire and quire-bind,
#                                                       Release, without the tests
# With CI set in the environment, a new build directory treats warnings as
# errors (QUIRE_WERROR).
set -euo pipefail
cd "$(dirname "$0")/.."

# What building the two programs needs.
# (lld links the reader with its start-up order.)
build_packages=(build-essential cmake pkg-config libncurses-dev libtomlplusplus-dev libcli11-dev lld zlib1g-dev)
# What the tests, benchmarks and fuzz targets need besides.
# (clang-format and clang-tidy for scripts/lint.sh; epubcheck, on a Java
# runtime, validates the EPUB editions; GNU screen and rxvt-unicode for the
# terminal tests; locales for the Latin-1 locale below.)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev tmux less
               ncurses-bin util-linux mandoc valgrind strace xterm xvfb xfonts-base xdotool
               clang-format clang-tidy epubcheck default-jre-headless screen rxvt-unicode locales)

run_only=false
if [ "${1-}" = --run ]; then
  run_only=true
  shift
fi
packages=("${build_packages[@]}")
$run_only || packages+=("${test_packages[@]}")
# The web edition's build and its browser tests, when asked for (./test.sh
# asks; ./run.sh does not, so that its first run stays quick).
# (poppler-utils reads the printed PDFs; firefox-esr is the second browser.)
if [ "${QUIRE_SETUP_WEB:-0}" = 1 ]; then
  packages+=(emscripten chromium console-setup-linux nodejs poppler-utils firefox-esr)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 ||
    { "${sudo[@]}" apt-get update -q >/dev/null && "${sudo[@]}" apt-get install -y -q "${missing[@]}"; }
fi

# The browser tests' driver and axe-core from npm; the browsers are Debian's.
if [ "${QUIRE_SETUP_WEB:-0}" = 1 ] &&
   { [ ! -d tests/web/node_modules/puppeteer-core ] || [ ! -d tests/web/node_modules/axe-core ]; }; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  command -v npm >/dev/null || "${sudo[@]}" apt-get install -y -q npm >/dev/null
  (cd tests/web && npm install --no-audit --no-fund --silent)
fi

build=${1:-build}
shift || true
# The Latin-1 locale that the terminal tests read a book in, made from the
# locales package's sources into the build directory (they point LOCPATH
# at it), so that no system file is changed.
if ! $run_only && [ ! -e "$build/locale/en_US.ISO-8859-1/LC_CTYPE" ]; then
  mkdir -p "$build/locale"
  localedef -i en_US -f ISO-8859-1 "$build/locale/en_US.ISO-8859-1" >/dev/null 2>&1 ||
    [ -e "$build/locale/en_US.ISO-8859-1/LC_CTYPE" ] || echo "setup: could not make the Latin-1 locale" >&2
fi
# QUIRE_JOBS caps the parallel compiles (on a machine others share).
jobs=${QUIRE_JOBS:-$(nproc 2>/dev/null || echo 2)}
if $run_only; then
  # Release at -O2: at -O3 GCC 12 reports false -Wrestrict warnings from
  # inside std::string.
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DQUIRE_TESTS=OFF -DQUIRE_BENCH=OFF "$@" >/dev/null
  cmake --build "$build" -j "$jobs" --target quire quire-bind
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIRE_TESTS=ON -DQUIRE_BENCH=ON "$@" >/dev/null
  cmake --build "$build" -j "$jobs"
fi
