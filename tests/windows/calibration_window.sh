#!/usr/bin/env bash
# A calibration in a real win32 window: the Windows host runs under Wine on the X display (a
# virtual one, Xvfb, in the test command), the window "Image View" shows the photographs, and key
# presses into it through the X server (xdotool) end the review that follows the calibration.
#   calibration_window.sh WINE_RUN CALIBRATION_HOST.exe CHESSBOARD_FOLDER
set -euo pipefail
wine_run=$1 host=$2 boards=$3
[ -n "${DISPLAY:-}" ] || { echo "calibration window: no DISPLAY (run the suite under xvfb-run)"; exit 1; }
command -v xdotool > /dev/null || { echo "calibration window: xdotool is not installed"; exit 1; }
# The whole test ends within its own limit, well under the runner's: a host that never shows its
# window, a key tool that hangs or a review that no key ends is a failure with a message.
limit=${OCUVEX_WINDOW_TEST_LIMIT:-200}
deadline=$((SECONDS + limit))
in_time() { [ $SECONDS -lt $deadline ]; }
overrun() { echo "calibration window: exceeded its limit of $limit s while $1"; exit 1; }
xdo() { timeout -s KILL 10 xdotool "$@"; }
scratch=$(mktemp -d)
pid=
# The host runs in a process group of its own, ended with the test, and dies with it when the
# runner kills the test outright.
trap '[ -z "$pid" ] || kill -KILL -- "-$pid" 2> /dev/null || true; rm -rf "$scratch"' EXIT
{
  echo "%YAML:1.0"
  echo "---"
  echo "images:"
  for n in 01 02 03; do echo "   - \"$boards/left$n.jpg\""; done
} > "$scratch/-1"
setsid setpriv --pdeathsig KILL "$wine_run" "$host" "$scratch" > "$scratch/host.log" 2>&1 < /dev/null &
pid=$!
window=
while in_time; do
  kill -0 "$pid" 2> /dev/null || break
  window=$(xdo search --name "^Image View$" 2> /dev/null | head -n 1 || true)
  [ -z "$window" ] || break
  sleep 0.1
done
[ -n "$window" ] || {
  cat "$scratch/host.log"
  in_time || overrun "waiting for the window \"Image View\""
  echo "calibration window: no window \"Image View\" appeared"
  exit 1
}
echo "calibration window: \"Image View\" is X window $window"
# Keys while capturing are ignored; the first one after the calibration ends the review.
presses=0
while kill -0 "$pid" 2> /dev/null; do
  in_time || { cat "$scratch/host.log"; overrun "pressing keys into the review ($presses presses)"; }
  xdo windowfocus --sync "$window" 2> /dev/null || true
  xdo key --clearmodifiers q 2> /dev/null || true
  presses=$((presses + 1))
  sleep 0.2
done
status=0
wait "$pid" || status=$?
pid=
cat "$scratch/host.log"
[ $status -eq 0 ] || { echo "calibration window: the host ended with $status"; exit 1; }
grep -q "status 0" "$scratch/host.log"
[ -s "$scratch/params.xml" ] || { echo "calibration window: no parameter file"; exit 1; }
echo "calibration window: ended by a key press after $presses presses"
