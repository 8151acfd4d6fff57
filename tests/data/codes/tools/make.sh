#!/usr/bin/env bash
# How the pictures of this folder were made: by Debian 12's qrencode (4.1.1), dmtxwrite
# (dmtx-utils 0.7.6) and GNU barcode (0.99). GNU barcode writes vector output only: its SVG names
# the bar and space widths in a comment, which bars.py draws at 3 pixels per module, 60 modules
# tall, with a quiet zone of 10 modules. Run from this folder; the texts are those of texts.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
qrencode -o qrencode-url.png -s 3 -m 4 "https://www.debian.org/"
qrencode -o qrencode-level-h.png -s 4 -m 4 -l H "Ocuvex reads QR codes, level H"
qrencode -o qrencode-8bit.png -s 2 -m 4 -8 "0123456789 in 8-bit mode"
echo -n "Data Matrix from dmtxwrite" | dmtxwrite -o dmtxwrite-square.png -d 4 -m 8
echo -n "RECT 12345" | dmtxwrite -o dmtxwrite-rectangle.png -s r -d 5 -m 10
echo -n "C40 TEXT 2026" | dmtxwrite -o dmtxwrite-c40.png -e c -d 3 -m 6
# -c: no optional check character (Code 39, Interleaved 2 of 5 and Codabar would get one that a
# reader gives as part of the text).
while read -r name options text; do
  # shellcheck disable=SC2086 # the options are words
  barcode -n -S ${options//,/ } -b "$text" | /usr/bin/python3 bars.py "$name.png"
done <<'LIST'
barcode-ean13 -eean13 400638133393
barcode-ean8 -eean8 9638507
barcode-upca -eupc-a 03600029145
barcode-upce -eupc-e 0123456
barcode-code128 -e128 OCUVEX-128
barcode-code39 -e39,-c OCUVEX 39
barcode-code93 -e93 CODE-93
barcode-i25 -ei25,-c 12345678
barcode-codabar -ecbr,-c A40156B
LIST
