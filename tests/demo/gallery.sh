#!/usr/bin/env bash
# Runs the demo host into a fresh folder, opens its index.html in headless Chromium and checks
# that the page shows every picture: the page counts, after loading, the pictures the browser could
# decode, and that count must equal the number of pictures in the page. A screenshot is kept
# beside the gallery for a person to look at.
#   gallery.sh DEMO_EXECUTABLE BUNDLED_DATA_FOLDER
# Exits 77 (skipped) only when Chromium is not installed.
set -euo pipefail
demo=$1
data=$2
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "gallery: chromium is not installed (scripts/packages.txt lists it); skipped"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
gallery=$scratch/gallery

# The demo as the README runs it: no argument but the output folder, the bundled data. When a
# camera number or name opens nothing, OpenCV probes its gphoto2 backend, whose USB port module
# leaks and is unloaded before a leak report can name it; this machine has no gphoto2 camera, so
# that backend is left out (as in the suite's stream tests).
# Beside Aravis's simulated industrial camera, in a network namespace of their own where the
# machine allows one.
here=$(cd "$(dirname "$0")" && pwd)
OPENCV_VIDEOIO_PRIORITY_GPHOTO2=0 OCUVEX_DEMO_DATA=$data bash "$here/../../scripts/with-fake-camera" \
  "$demo" "" "$gallery" > "$scratch/demo.log" 2>&1 || {
  cat "$scratch/demo.log"
  echo "gallery: the demo failed"
  exit 1
}
grep -q "^demo: gallery .*index.html$" "$scratch/demo.log" || {
  cat "$scratch/demo.log"
  echo "gallery: the demo did not print the path of index.html"
  exit 1
}
index=$gallery/index.html
pictures=$(grep -o '<img ' "$index" | wc -l)
echo "gallery: index.html holds $pictures pictures"
[ "$pictures" -ge 30 ] || { echo "gallery: too few pictures in index.html"; exit 1; }
for file in CameraCalibration.xml fruits-video.avi; do
  [ -s "$gallery/$file" ] || { echo "gallery: $file is missing"; exit 1; }
done
# The industrial camera's frame, or the line saying why the machine cannot show one.
if grep -q "^demo: no industrial camera frame" "$scratch/demo.log"; then
  grep "^demo: no industrial camera frame" "$scratch/demo.log" | sed 's/^demo: /gallery: /'
else
  grep -q 'src="[^"]*industrial-camera.png"' "$index" || {
    echo "gallery: the industrial camera's frame is not shown"
    exit 1
  }
fi
# The codes step: a picture of each code made, the scene, and every code read back outlined.
for name in qr data-matrix ean-13 code-128 qr-turned scene found; do
  grep -q "src=\"codes-$name.png\"" "$index" || { echo "gallery: codes-$name.png is not shown"; exit 1; }
done
grep -q "^demo: 5 of the 5 codes read" "$scratch/demo.log" || {
  grep "codes read" "$scratch/demo.log"
  echo "gallery: the demo did not read back every code it laid on the photograph"
  exit 1
}

flags=(--headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$scratch/profile")
[ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
# The browser gets a home of its own; a browser that did not start (or hung) is tried once more.
browse() {
  local attempt
  for attempt in 1 2; do
    if HOME=$scratch timeout 180 "$browser" "${flags[@]}" "$@" 2>> "$scratch/browser.log"; then
      return 0
    fi
    echo "gallery: chromium attempt $attempt failed" >&2
  done
  tail -n 20 "$scratch/browser.log" >&2
  return 1
}
browse --virtual-time-budget=20000 --dump-dom "file://$index" > "$scratch/dom.html"
verdict=$(grep -oE 'pictures shown: [0-9]+ of [0-9]+[^<]*' "$scratch/dom.html" | head -n 1 || true)
echo "gallery: the page says: ${verdict:-nothing}"
[ "$verdict" = "pictures shown: $pictures of $pictures" ] || {
  echo "gallery: not every picture was shown"
  exit 1
}
browse --window-size=1400,4000 --screenshot="$gallery/screenshot.png" "file://$index" > /dev/null
[ "$(head -c 8 "$gallery/screenshot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || {
  echo "gallery: no screenshot"
  exit 1
}
echo "gallery: every picture shown; screenshot taken"
