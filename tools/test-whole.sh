#!/usr/bin/env bash
# Runs every test binary of a build once, whole, in one process each. ctest starts a process per
# test, which hides a test that leaves something behind for the next one in the same process.
#   tools/test-whole.sh [build-dir]     (build/ by default)
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
failed=()
for binary in "$dir"/tests/bin/test_*; do
  [ -x "$binary" ] || continue
  echo "== $(basename "$binary")"
  # A binary that hangs fails here instead of holding the whole run.
  if ! timeout 1200 "$binary" --gtest_brief=1; then
    failed+=("$(basename "$binary")")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "failed when run whole: ${failed[*]}" >&2
  exit 1
fi
