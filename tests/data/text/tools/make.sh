#!/usr/bin/env bash
# Rewrites the stored DejaVu pictures of the text tests (tests/data/text/*.png) with render.cpp.
# Needs OpenCV's FreeType module (Debian's libopencv-contrib-dev).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O1 -o "$work/render" "$here/render.cpp" $(pkg-config --cflags --libs opencv4)
"$work/render" "$here/DejaVuSans.ttf" "$here/.."
