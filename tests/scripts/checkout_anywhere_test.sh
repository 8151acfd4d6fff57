#!/usr/bin/env bash
# The README's commands from a checkout in /tmp, in a folder whose name has spaces, with TMPDIR
# naming another folder: scripts/test and scripts/test-windows find their checkout inside their
# contained runs, a Wine session (with a display and without) runs from there, scripts/demo hands
# its arguments on whole, and nothing lands in TMPDIR's folder. The real scripts run, as far as
# their first step; what they call next is a stub that notes where it runs and stops.
#   checkout_anywhere_test.sh SOURCE_DIR
set -euo pipefail
source=$1
fail() { echo "FAILED: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] && unshare --pid --mount --fork --kill-child --mount-proc true 2> /dev/null \
  || { echo "checkout anywhere: no namespaces here (not root); contained runs are not made"; exit 0; }
work=$(mktemp -d "/tmp/ocuvex-checkout test.XXXXXX")
outside=$(mktemp -d "$PWD/tmpdir-elsewhere.XXXXXX")
trap 'rm -rf "$work" "$outside"' EXIT
checkout="$work/some dir/x"
mkdir -p "$checkout/examples/data" "$checkout/tools"
cp -R "$source/scripts" "$checkout/"
record=$checkout/record

# stub NAME STATUS: scripts/NAME notes its folder, TMPDIR and its arguments, then ends with STATUS.
stub() {
  printf '#!/usr/bin/env bash\n{ echo "%s in $PWD, TMPDIR=$TMPDIR"; printf "[%%s]" "$@"; echo; } >> "%s"\nexit %s\n' \
    "$1" "$record" "$2" > "$checkout/scripts/$1"
}
expect() { # expect LINE: the record holds that line
  grep -qxF -- "$1" "$record" || fail "no \"$1\" in the record:$(printf '\n%s' "$(cat "$record")")"
}
# Everything the commands run comes from the checkout: not from the contained run this test may
# be in.
run() { env -u OCUVEX_TEST_CONTAINED -u OCUVEX_WINE_PREFIX -u OCUVEX_WINE_SHARDS TMPDIR="$outside" "$@"; }

# scripts/test: contained, in its checkout, with the run's own /tmp as TMPDIR; its first step
# stops it.
stub deps 3
status=0
(cd / && run bash "$checkout/scripts/test" > "$work/test.log" 2>&1) || status=$?
[ "$status" -eq 3 ] || fail "scripts/test ended with $status, not its first step's 3: $(cat "$work/test.log")"
expect "deps in $checkout, TMPDIR=/tmp"
expect "[--build]"
: > "$record"

# scripts/demo: its picture and output folder reach the demo host whole.
stub deps 0
stub build 0
mkdir -p "$checkout/build/release/examples"
printf '#!/usr/bin/env bash\n{ echo "demo with $OCUVEX_DEMO_DATA"; printf "[%%s]" "$@"; echo; } >> "%s"\n' \
  "$record" > "$checkout/build/release/examples/ocuvex_demo"
chmod +x "$checkout/build/release/examples/ocuvex_demo"
(cd / && run bash "$checkout/scripts/demo" "$work/a picture.png" "$work/a gallery")
expect "demo with $checkout/examples/data"
expect "[$work/a picture.png][$work/a gallery]"
: > "$record"

# scripts/test-windows and the Wine sessions, where Wine and the sessions' template are here.
cache=${OCUVEX_WINDOWS_CACHE:-/var/cache/ocuvex/windows}
if ! command -v wine > /dev/null || ! ls "$cache"/wine-template-*/.complete > /dev/null 2>&1; then
  echo "checkout anywhere: no Wine or no Wine template here: the Windows scripts not checked"
else
  stub build-windows 0
  stub package 0
  mkdir -p "$checkout/build/windows-i686"
  # The suite's ctest: notes where it runs and runs a Windows program in the session. It lies in
  # the checkout, as the rest of this test's /tmp is not in the session's view.
  printf '#!/usr/bin/env bash\n{ echo "ctest in $PWD, TMPDIR=$TMPDIR"; wine cmd /c echo display ${DISPLAY:+yes} | tr -d "\\r"; } >> "%s"\n' \
    "$record" > "$checkout/tools/ctest"
  chmod +x "$checkout/tools/ctest"
  (cd / && PATH=$checkout/tools:$PATH OCUVEX_WINDOWS_ARCHES=i686 run bash "$checkout/scripts/test-windows" \
    > "$work/test-windows.log" 2>&1) || fail "scripts/test-windows failed: $(cat "$work/test-windows.log")"
  expect "ctest in $checkout/build/windows-i686, TMPDIR=/tmp"
  expect "display yes"
  # A Windows program run by hand: a session without a display, its temporary folder its own.
  (cd "$checkout" && run bash scripts/wine-run cmd /c echo ran > "$work/wine-run.log" 2>&1) \
    || fail "scripts/wine-run failed: $(cat "$work/wine-run.log")"
  grep -q "^ran" "$work/wine-run.log" || fail "scripts/wine-run: $(cat "$work/wine-run.log")"
fi

left=$(ls -A "$outside")
[ -z "$left" ] || fail "the contained runs left files in TMPDIR's folder: $left"
echo "checkout anywhere: the scripts ran contained from \"$checkout\"; TMPDIR's folder stayed empty"
