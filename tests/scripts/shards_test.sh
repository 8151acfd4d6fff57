#!/usr/bin/env bash
# The shard runner (scripts/shard-run, scripts/shards.sh) with a stand-in for a GoogleTest program:
# a failed parameterised test (its FAILED line says ", where GetParam() = ...") prints only its own
# part of the shard's output, not the shard's summary after it (whose SKIPPED lines would make
# ctest count the failure as skipped), and fails; a suite named ...InItsOwnProcess never runs in
# a shard.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# The program: two tests in one shard, one skipped and, last, one failing with its parameter; a
# run of one test alone gives that test's result.
cat > "$work/program" << 'EOF'
#!/usr/bin/env bash
case "$*" in
  *--gtest_list_tests*)
    printf '%s\n' 'Values/Check.' '  Holds/0  # GetParam() = 3' 'Gone.' '  Skips' \
      'Values/FirstInItsOwnProcess.' '  Holds/0  # GetParam() = 1'
    exit 0 ;;
  *--gtest_filter=Values/Check.Holds/0\ *)
    printf '%s\n' '[ RUN      ] Values/Check.Holds/0' \
      '[  FAILED  ] Values/Check.Holds/0, where GetParam() = 3 (0 ms)'
    exit 1 ;;
esac
[ -z "${GTEST_SHARD_INDEX:-}" ] || echo "$*" >> "$(dirname "$0")/shard-filters"
printf '%s\n' '[ RUN      ] Gone.Skips' '[  SKIPPED ] Gone.Skips (0 ms)' \
  '[ RUN      ] Values/Check.Holds/0' 'value 3 is not 4' \
  '[  FAILED  ] Values/Check.Holds/0, where GetParam() = 3 (0 ms)' \
  '[  SKIPPED ] 1 test, listed below:' '[  SKIPPED ] Gone.Skips' \
  '[  FAILED  ] 1 test, listed below:' '[  FAILED  ] Values/Check.Holds/0, where GetParam() = 3'
exit 1
EOF
chmod +x "$work/program"
# What gtest_discover_tests writes beside the working folder: the names ctest runs.
for name in Values/Check.Holds/0 Gone.Skips Values/FirstInItsOwnProcess.Holds/0; do
  echo "add_test([=[$name]=] program [==[--gtest_filter=$name]==] [==[--gtest_also_run_disabled_tests]==])"
done > "$work/program[1]_tests.cmake"

cd "$work"
status=0
# The run's own choice of tests that run alone (scripts/test sets one) is not this test's.
env -u OCUVEX_TEST_SHARDS_ALONE OCUVEX_TEST_SHARDS=$work/shards OCUVEX_TEST_SHARD_COUNT=1 \
  bash "$root/scripts/shard-run" \
  "$work/program" --gtest_filter=Values/Check.Holds/0 --gtest_also_run_disabled_tests \
  > "$work/out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the failed test passed"
grep -q "value 3 is not 4" "$work/out" || fail "the test's own lines are missing: $(cat "$work/out")"
! grep -q "SKIPPED" "$work/out" || fail "the failed test's part ran into the shard's summary: $(cat "$work/out")"
excluded=$(sed -n 's/.*--gtest_filter=\*-\([^ ]*\).*/\1/p' "$work/shard-filters" | tr ':' '\n')
grep -qxF "Values/FirstInItsOwnProcess.Holds/0" <<< "$excluded" \
  || fail "the shard ran the test that must run alone: $(cat "$work/shard-filters")"
echo "a failed parameterised test fails with its own lines only; ...InItsOwnProcess runs alone"
