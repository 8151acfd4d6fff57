#!/usr/bin/env bash
# Another run's Wine server beside a suite: a Wine program started without a display (a second
# checkout's build, a program run by hand) starts the server of the machine's usual prefix (the
# cache's folder "wine") without one, and a suite's Wine session then starts with that cache. The
# session must not join that server: a calibration in a real window still shows on the session's
# display and is ended by a key press (calibration_window.sh).
#   foreign_server.sh WINE_SESSION WINE_RUN CALIBRATION_WINDOW_TEST CALIBRATION_HOST.exe BOARDS
set -euo pipefail
wine_session=$1 wine_run=$2 window_test=$3 host=$4 boards=$5
cache=${OCUVEX_WINDOWS_CACHE:-/var/cache/ocuvex/windows}
# Beside the test, not in /tmp: the session below has a /tmp of its own.
scratch=$(mktemp -d "$PWD/foreign-server.XXXXXX")
prefix=$scratch/cache/wine
mkdir -p "$prefix"
# The session's template comes from the real cache.
for template in "$cache"/wine-template-*; do ln -s "$template" "$scratch/cache/"; done
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe="
trap 'WINEPREFIX=$prefix wineserver -k 2> /dev/null || true; rm -rf "$scratch"' EXIT
# The foreign server: no display, its prefix made by its first program, kept up for two minutes.
env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" bash -c 'wineserver -p120 && wine cmd /c exit' \
  < /dev/null > "$scratch/foreign.log" 2>&1 || {
  cat "$scratch/foreign.log"
  echo "foreign server: the foreign Wine server did not start"
  exit 1
}
WINEPREFIX=$prefix wineserver -p120 2> /dev/null && {
  echo "foreign server: the foreign Wine server is not running"
  exit 1
}
echo "foreign server: a Wine server without a display serves $prefix"
env -u OCUVEX_WINE_PREFIX OCUVEX_WINDOWS_CACHE="$scratch/cache" \
  bash "$wine_session" bash "$window_test" "$wine_run" "$host" "$boards"
