#!/usr/bin/env bash
# The steps that run alone (scripts/lock.sh): a wait that runs out fails within its limit and
# names the process holding the lock; the command runs without the lock's descriptor, so what it
# starts cannot keep the lock; a free lock runs the command and passes on its status.
set -euo pipefail
. "$1/scripts/lock.sh"
work=$(mktemp -d)
holder=
# The holder runs in a process group of its own, ended with the test; its streams lead nowhere, so
# it cannot keep the runner's pipe open.
trap '[ -z "$holder" ] || kill -- "-$holder" 2> /dev/null || true; rm -rf "$work"' EXIT
lock=$work/step.lock
fail() { echo "FAILED: $*" >&2; exit 1; }

# A free lock: the command's status comes back.
status=0
run_locked "$lock" 5 step bash -c 'exit 3' || status=$?
[ "$status" -eq 3 ] || fail "status $status instead of the command's 3"

# The command holds no descriptor of the lock: a program it leaves running keeps nothing.
run_locked "$lock" 5 step bash -c 'ls -l /proc/$$/fd' > "$work/fds"
! grep -q "$lock" "$work/fds" || fail "the command inherited the lock's descriptor"

# A held lock: the wait says whom it waits for, then fails naming the holder.
setsid flock "$lock" sleep 60 < /dev/null > /dev/null 2>&1 &
holder=$!
for _ in $(seq 50); do flock -n "$lock" true 2> /dev/null || break; sleep 0.1; done
start=$SECONDS
status=0
run_locked "$lock" 2 step true > "$work/out" 2> "$work/err" || status=$?
[ "$status" -ne 0 ] || fail "a held lock let the command run"
[ $((SECONDS - start)) -le 10 ] || fail "the wait took $((SECONDS - start)) s for a limit of 2 s"
grep -q "^step: waiting up to 2 s for the lock $lock, held by process" "$work/out" \
  || fail "no waiting line: $(cat "$work/out")"
grep -q "^step: FAILED: the lock $lock was not free within 2 s; held by process .*sleep 60" \
  "$work/err" || fail "the failure does not name the holder: $(cat "$work/err")"
echo "lock: ok"
