# Sourced by the runners that take the tests of a GoogleTest program from shards (scripts/wine-run,
# scripts/shard-run); the runner defines launch PROGRAM [arguments...], how a program starts.
#
# take_from_shards FOLDER COUNT PROGRAM ARGUMENTS...: where ARGUMENTS are one test as ctest runs it
# (--gtest_filter=NAME --gtest_also_run_disabled_tests) and FOLDER is set, the first such test of a
# program runs every test ctest knows of that program (its *_tests.cmake files in the working
# folder) in COUNT processes at once, once per FOLDER, and each test then prints its own part of
# that output and succeeds when it passed or was skipped there. Fails (the runner then runs the
# test alone, and that run decides) for anything else, and for a test that did not pass beside
# the others of its shard (it failed, or its shard ended before it ended). Test names matching
# shards_alone (an extended regular expression, empty for none) always run alone, and so do the
# tests of suites named ...InItsOwnProcess, which check what a process's first calls do.
shards_alone="InItsOwnProcess\.${shards_alone:+|$shards_alone}"

# The names ctest runs of PROGRAM, one a line, from the test files beside the working folder.
known_tests() {
  local base lists
  base=$(basename "$1" .exe)
  shopt -s nullglob
  lists=("$PWD/$base"\[*\]_tests.cmake)
  shopt -u nullglob
  [ ${#lists[@]} -gt 0 ] || return 0
  grep -ohE -- '\[==\[--gtest_filter=[^]]*\]==\]' "${lists[@]}" \
    | sed 's/^\[==\[--gtest_filter=//; s/\]==\]$//' \
    | if [ -n "$shards_alone" ]; then grep -vE -- "$shards_alone" || true; else cat; fi
}

# Every test of PROGRAM (GoogleTest's listing: "Suite." lines, then indented test names).
listed_tests() {
  launch "$1" --gtest_list_tests --gtest_also_run_disabled_tests < /dev/null 2> /dev/null | tr -d '\r' \
    | awk '/^[^ ]/ { suite = $1; next } /^  [^ ]/ { print suite $1 }'
}

# Runs every known test of PROGRAM in COUNT shards, then splits their output into one part per
# test (parts/N, named in parts/index as "N<tab>NAME"), so that each test reads only its own.
run_shards() {
  local program=$1 folder=$2 count=$3 excluded shard pids=()
  known_tests "$program" | sort -u > "$folder/known"
  listed_tests "$program" | sort -u > "$folder/listed"
  [ -s "$folder/listed" ] || return 1
  # Run what ctest knows of, leave out the rest (tests left out of this build).
  excluded=$(comm -23 "$folder/listed" "$folder/known" | paste -sd: -)
  for ((shard = 0; shard < count; shard++)); do
    GTEST_TOTAL_SHARDS=$count GTEST_SHARD_INDEX=$shard launch "$program" \
      --gtest_filter="*${excluded:+-$excluded}" --gtest_also_run_disabled_tests \
      < /dev/null > "$folder/shard-$shard.log" 2>&1 &
    pids+=($!)
  done
  for shard in "${pids[@]}"; do wait "$shard" || true; done
  mkdir -p "$folder/parts"
  for ((shard = 0; shard < count; shard++)); do tr -d '\r' < "$folder/shard-$shard.log"; done \
    | awk -v parts="$folder/parts" '
      index($0, "[ RUN      ] ") == 1 {
        if (part != "") close(part)
        name = substr($0, 14); part = parts "/" ++n
        print n "\t" name > (parts "/index")
      }
      part != "" { print > part }
      part != "" && (index($0, "[       OK ] " name " (") == 1 || index($0, "[  FAILED  ] " name " (") == 1 ||
                     index($0, "[  FAILED  ] " name ", where ") == 1 ||
                     index($0, "[  SKIPPED ] " name " (") == 1) { close(part); part = "" }'
}

# Prints the shard output of test NAME; succeeds when it passed or was skipped there.
shard_part() {
  local folder=$1 name=$2 part
  part=$(awk -F '\t' -v name="$name" '$2 == name { print $1; exit }' "$folder/parts/index" 2> /dev/null)
  [ -n "$part" ] || return 1
  cat "$folder/parts/$part"
  grep -qE "^\[ *(OK|SKIPPED) *\] " "$folder/parts/$part" && ! grep -q "^\[  FAILED  \] " "$folder/parts/$part"
}

take_from_shards() {
  local root=$1 count=$2
  shift 2
  [ -n "$root" ] && [ $# -eq 3 ] && [ "$3" = --gtest_also_run_disabled_tests ] \
    && [[ $2 == --gtest_filter=* ]] && [[ ${2#--gtest_filter=} != *[:*?-]* ]] || return 1
  local program=$1 name=${2#--gtest_filter=} folder
  folder=$root/$(printf '%s\n' "$program" "$PWD" | sha256sum | cut -c1-16)
  if [ -e "$folder/done" ]; then
    grep -qxF -- "$name" "$folder/known" || return 1
  else
    known_tests "$program" | grep -qxF -- "$name" || return 1
    mkdir -p "$folder"
    (
      flock 9
      [ -e "$folder/done" ] || { run_shards "$program" "$folder" "$count"; touch "$folder/done"; }
    ) 9> "$folder/lock"
  fi
  shard_part "$folder" "$name" && return 0
  echo "$(basename "$0"): $name did not pass beside the other tests of its shard; it runs again alone"
  return 1
}
