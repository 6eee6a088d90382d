#!/usr/bin/env bash
# The reader's start-up order (app/startup.order) must still name the
# functions that a start runs: traces a start afresh and compares the two
# lists. More than a twentieth of either missing from the other means the
# code has moved on: rerun scripts/startup_order.sh BUILD_DIR and commit.
# Usage: startup_order.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
"$source_dir/scripts/startup_order.sh" "$build" "$fresh" >/dev/null
committed=$source_dir/app/startup.order
missing=$(grep -vxFf "$committed" "$fresh" | wc -l || true)
stale=$(grep -vxFf "$fresh" "$committed" | wc -l || true)
ran=$(wc -l < "$fresh")
listed=$(wc -l < "$committed")
echo "start-up runs $ran functions; the order lists $listed; $missing not listed, $stale no longer run"
if [ "$ran" -lt 100 ]; then
  echo "FAIL: the trace found only $ran functions"
  exit 1
fi
if [ $((missing * 20)) -gt "$ran" ] || [ $((stale * 20)) -gt "$listed" ]; then
  echo "FAIL: app/startup.order is out of date: run scripts/startup_order.sh $build and commit it"
  exit 1
fi
