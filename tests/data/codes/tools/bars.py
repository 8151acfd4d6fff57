# Draws the bars of GNU barcode's SVG output (standard input) into a PNG: the comment of the SVG
# gives the widths of spaces and bars in turn, space first; digits are widths in modules, letters
# (taller guard bars) a = 1, b = 2, ...
import re
import sys

import cv2
import numpy as np

MODULE, HEIGHT, QUIET = 3, 60, 10
widths = re.search(r"widths \(space first\): ([0-9a-z+]+)", sys.stdin.read()).group(1)
modules = []
dark = False
for w in widths:
    if w == "+":  # an add-on follows: not used here
        break
    n = int(w) if w.isdigit() else ord(w) - ord("a") + 1
    modules += [dark] * n
    dark = not dark
row = np.array([False] * QUIET + modules + [False] * QUIET)
image = np.where(np.tile(row, (HEIGHT + 2 * QUIET, 1)), 0, 255).astype(np.uint8)
image[:QUIET] = 255
image[-QUIET:] = 255
image = np.repeat(np.repeat(image, MODULE, axis=0), MODULE, axis=1)
cv2.imwrite(sys.argv[1], image)
