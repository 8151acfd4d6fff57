# Sourced by the steps that must run alone on a machine (scripts/test-32bit, scripts/build-windows).
#
# run_locked LOCK WAIT LABEL COMMAND...: runs COMMAND holding LOCK, waiting for it at most WAIT
# seconds. flock holds the lock in a process of its own and runs COMMAND without the lock's
# descriptor (-o), so nothing COMMAND starts (a test's display server, Wine's server) can keep the
# lock once COMMAND ended. A wait says whom it waits for; a wait that ran out fails with a line
# naming what holds the lock.

lock_holders() {
  local lock=$1 inode pid holders=() fd
  inode=$(stat -c %i "$lock" 2> /dev/null) || return 0
  # The process that took it (by /proc/locks), then every process with the file open: a child
  # that inherited the descriptor keeps the lock after the one that took it ended.
  while read -r pid; do
    holders+=("$pid")
  done < <(awk -v inode="$inode" '$2 == "FLOCK" { split($6, id, ":"); if (id[3] == inode) print $5 }' \
    /proc/locks || true)
  while IFS= read -r fd; do
    pid=${fd#/proc/}
    holders+=("${pid%%/*}")
  done < <(find -L /proc/[0-9]*/fd -maxdepth 1 -samefile "$lock" 2> /dev/null || true)
  local named=""
  for pid in $(printf '%s\n' "${holders[@]}" | sort -un); do
    [ -r "/proc/$pid/cmdline" ] || continue
    named+="${named:+, }process $pid ($(tr '\0' ' ' < "/proc/$pid/cmdline" | sed 's/ $//'))"
  done
  echo "$named"
}

run_locked() {
  local lock=$1 wait=$2 label=$3 holders status=0
  shift 3
  mkdir -p "$(dirname "$lock")"
  if ! flock -n "$lock" true 2> /dev/null; then
    holders=$(lock_holders "$lock")
    echo "$label: waiting up to $wait s for the lock $lock, held by ${holders:-no process found}"
  fi
  flock -o -E 75 -w "$wait" "$lock" "$@" || status=$?
  if [ "$status" -eq 75 ]; then
    holders=$(lock_holders "$lock")
    echo "$label: FAILED: the lock $lock was not free within $wait s; held by ${holders:-no process found}" >&2
    return 1
  fi
  return "$status"
}
