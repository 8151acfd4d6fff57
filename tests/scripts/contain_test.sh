#!/usr/bin/env bash
# scripts/contain: the command's status comes back; its /tmp is its own and goes with it; every
# process it started ends with it, also when it is killed outright.
#   contain_test.sh SOURCE_DIR
set -euo pipefail
contain=$1/scripts/contain
fail() { echo "FAILED: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] && unshare --pid --mount --fork --kill-child --mount-proc true 2> /dev/null \
  || { echo "contain: no namespaces here (not root); the command runs as it is"; exit 0; }
work=$(mktemp -d "$PWD/contain-test.XXXXXX")
runner=
trap '[ -z "$runner" ] || kill -KILL "$runner" 2> /dev/null || true; rm -rf "$work"' EXIT

status=0
bash "$contain" bash -c 'exit 5' || status=$?
[ "$status" -eq 5 ] || fail "status $status instead of the command's 5"

name=ocuvex-contain-test-$$
bash "$contain" bash -c "touch /tmp/$name && [ -e /tmp/$name ]" || fail "no /tmp inside"
[ ! -e "/tmp/$name" ] || { rm -f "/tmp/$name"; fail "a file of the contained /tmp is outside"; }

# Killed outright while its processes run: they all end.
bash "$contain" bash -c "setsid sleep 302 < /dev/null > /dev/null 2>&1 & echo started > '$work/started'; sleep 303" &
runner=$!
for _ in $(seq 100); do [ -e "$work/started" ] && break; sleep 0.05; done
[ -e "$work/started" ] || fail "the contained command did not start"
kill -KILL "$runner"
wait "$runner" 2> /dev/null || true
runner=
for _ in $(seq 100); do
  pgrep -x -f "sleep 30[23]" > /dev/null || break
  sleep 0.05
done
! pgrep -x -f "sleep 30[23]" > /dev/null || fail "processes of a killed run outlived it: $(pgrep -a -x -f 'sleep 30[23]')"
echo "contain: status passed on, /tmp private, nothing outlives the run"
