"""One call for a whole overlay (drawOverlay): lines, circles, rectangles, turned rectangles,
markers, texts and arrows drawn in order onto one copy of the image, with the pixels of the
single drawings.

An item is a tuple ``(kind, geometry, colour, thickness)`` or, for ``OVERLAY_TEXT``,
``(kind, geometry, colour, thickness, text)``: kind one of ``OVERLAY_LINE`` ...
``OVERLAY_ARROW``, geometry up to six numbers as the header gives them for the kind, colour
(blue, green, red) or one number::

    image.draw_overlay([(ocuvex.OVERLAY_CIRCLE, (320, 240, 41.5), (0, 255, 0), 2),
                        (ocuvex.OVERLAY_TEXT, (330, 200, 0.6, ocuvex.TEXT_BOXED), 0, 1,
                         "d 83.0 mm")])
"""

from __future__ import annotations

from ctypes import c_char_p, c_int32
from typing import Sequence, Tuple

import numpy as np

from . import _native
from ._native import DOUBLE_P, IMAGE_REF
from ._constants import OVERLAY_ITEM_VALUES
from .core import Image, _call, lib

# name -> argument types, in the order of include/ocuvex.h.
SIGNATURES = {
    "drawOverlay": IMAGE_REF + [c_int32, DOUBLE_P, c_int32, c_char_p],
}
_native.SIGNATURES.update(SIGNATURES)
_native.declare(lib, SIGNATURES)


def _layout(items):
    """The items as the export's n x 12 doubles and their texts as slots of one size."""
    values = np.zeros((len(items), OVERLAY_ITEM_VALUES), dtype=np.float64)
    texts = []
    for i, item in enumerate(items):
        kind, geometry, colour, thickness = item[:4]
        geometry = tuple(geometry)
        if len(geometry) > 6:
            raise ValueError("an item has at most six geometry values")
        values[i, 0] = kind
        values[i, 1:1 + len(geometry)] = geometry
        values[i, 7:10] = np.broadcast_to(np.asarray(colour, dtype=np.float64), (3,))
        values[i, 10] = thickness
        texts.append(item[4].encode("utf-8") if len(item) > 4 else b"")
    slot = max(len(t) for t in texts) + 1 if texts else 1
    return values, slot, b"".join(t.ljust(slot, b"\0") for t in texts)


def draw_overlay(self: Image, items: Sequence[Tuple]) -> Image:
    """Draw the items in order onto one copy of the image, written back once (drawOverlay); an
    item out of range refuses them all (BadParameterError) and nothing is drawn."""
    values, slot, texts = _layout(items)
    _call("drawOverlay", *self._ref(), len(items), values.ctypes.data_as(DOUBLE_P), slot, texts)
    return self


Image.draw_overlay = draw_overlay
