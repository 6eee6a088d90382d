#!/usr/bin/env bash
# Lints Quire's own code, the folders of the programs (not the tests, the
# benchmarks or the fuzz targets): clang-format --dry-run against
# .clang-format, and clang-tidy against .clang-tidy with the compile
# commands of a build directory. Prints a summary: the files whose layout
# differs from the format, the findings per check, and the functions over
# 60 lines.
#
# Without --check it only reports: findings leave the exit status at 0. With
# --check, which ./test.sh uses (the code is clean), every finding counts and
# the script exits 1 when there is any. Either way it exits 2 when it cannot
# lint at all (clang-format, clang-tidy or the build's compile_commands.json
# missing): that is a fault of the set-up, not a finding.
#   scripts/lint.sh [--check] [BUILD_DIR]      (BUILD_DIR default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

check=false
if [ "${1-}" = --check ]; then
  check=true
  shift
fi
build=${1:-build}
jobs=${QUIRE_JOBS:-$(nproc 2>/dev/null || echo 2)}
folders='app|book|nav|viewer|hypertext|external|system|screen|term|tools|web'

for tool in clang-format clang-tidy; do
  command -v "$tool" >/dev/null || { echo "lint: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 2; }
done
[ -f "$build/compile_commands.json" ] ||
  { echo "lint: no $build/compile_commands.json: configure $build first (scripts/setup.sh $build)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The layout: every source and header of the programs' folders.
git ls-files -- '*.cpp' '*.h' | grep -E "^($folders)/" > "$work/sources"
xargs -a "$work/sources" clang-format --dry-run 2> "$work/format.log" || true
grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$work/format.log" |
  sed -E 's/:[0-9]+:[0-9]+: .*//' | sort | uniq -c | sort -rn > "$work/format.files" || true
format_files=$(wc -l < "$work/format.files")
format_places=$(awk '{n += $1} END {print n + 0}' "$work/format.files")

# The checks: every unit of the programs' folders that the build compiles
# (the web reader's own units are built by Emscripten elsewhere and left out).
grep -o '"file": "[^"]*"' "$build/compile_commands.json" | sed -E 's/^"file": "(.*)"$/\1/' |
  grep -E "^$root/($folders)/" | sort -u > "$work/units" || true
[ -s "$work/units" ] || { echo "lint: $build/compile_commands.json lists none of the programs' units" >&2; exit 2; }
# -Wno-error: a warning clang gives where the compiler of the build does not
# is not a finding of these checks.
xargs -a "$work/units" -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --extra-arg=-Wno-error \
  > "$work/tidy.log" 2> "$work/tidy.err" || true
if grep -q -E '^[^ ]+:[0-9]+:[0-9]+: error:' "$work/tidy.log"; then
  echo "lint: clang-tidy could not compile some units:" >&2
  grep -E '^[^ ]+:[0-9]+:[0-9]+: error:' "$work/tidy.log" | sort -u | head -n 20 >&2
  exit 2
fi
# A header's finding is reported once for every unit that includes it: each
# place counts once.
grep -E '^[^ ]+:[0-9]+:[0-9]+: warning: .* \[[^]]+\]$' "$work/tidy.log" |
  sed -E "s|^$root/||" | sort -u > "$work/tidy.findings" || true
sed -E 's/.*\[([^]]+)\]$/\1/' "$work/tidy.findings" | tr ',' '\n' | sort | uniq -c | sort -rn > "$work/tidy.checks"
tidy_count=$(wc -l < "$work/tidy.findings")
# The functions over the size: the warning names the function, the note after
# it gives the lines.
awk -v root="$root/" '
  / warning: function .* exceeds recommended size\/complexity thresholds/ {
    place = $1; sub(root, "", place); sub(/:[0-9]+:$/, "", place)
    name = $0; sub(/^.* warning: function /, "", name); sub(/ exceeds .*$/, "", name)
    next
  }
  place != "" && / note: [0-9]+ lines including whitespace and comments/ {
    lines = $0; sub(/^.* note: /, "", lines); sub(/ lines.*$/, "", lines)
    print lines, place, name
    place = ""
  }' "$work/tidy.log" | sort -u | sort -k1,1nr > "$work/long.functions"
long_count=$(wc -l < "$work/long.functions")

echo "clang-format: $format_files of $(wc -l < "$work/sources") files differ from .clang-format, in $format_places places"
awk '{printf "  %5d  %s\n", $1, $2}' "$work/format.files"
echo "clang-tidy: $tidy_count findings in $(wc -l < "$work/units") units"
awk '{printf "  %5d  %s\n", $1, $2}' "$work/tidy.checks"
echo "functions over 60 lines: $long_count"
awk '{printf "  %5d  %s %s\n", $1, $2, $3}' "$work/long.functions"

findings=$((format_files + tidy_count))
if $check && [ "$findings" -gt 0 ]; then exit 1; fi
if ! $check && [ "$findings" -gt 0 ]; then echo "(report only: these findings do not fail the run)"; fi
exit 0
