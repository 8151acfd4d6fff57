#!/usr/bin/env bash
# The replay's time limit per input: an input that never ends (a pipe nobody writes to) fails the
# replay within its limit, and the failure names the input.
#   time_limit_test.sh REPLAY_PROGRAM
set -uo pipefail
replay=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/stuck"
status=0
"$replay" -timeout=1 "$dir/stuck" > "$dir/out" 2>&1 || status=$?
cat "$dir/out"
[ $status -eq 1 ] || { echo "FAILED: status $status instead of 1"; exit 1; }
grep -qx "replay: the input stuck ran longer than its limit of 1 s" "$dir/out" \
  || { echo "FAILED: the input is not named"; exit 1; }
