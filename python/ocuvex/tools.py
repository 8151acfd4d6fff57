"""The measuring tools: widths between paired caliper edges, straight edges found by a rake of
calipers, round edges found by spokes (both fitted past stray edges), and blobs with the
features a blob tool gives.

``measure_pairs`` and ``measure_blobs`` return lists of named tuples in the export's order, every
result found with ``capacity=None`` (the default), at most ``capacity`` otherwise; ``find_line``
and ``find_circle`` return one named tuple, and raise ``NoDataError`` (status 2) when too few
calipers or spokes find an edge."""

from __future__ import annotations

import collections
from ctypes import byref, c_double, c_int32
from typing import List, Optional

import numpy as np

from . import _native
from ._native import DOUBLE_P, IMAGE_REF, INT_P
from .core import Image, _call, lib
from ._constants import BLOB_FEATURES, CONNECTIVITY_8, PAIRS_ANY, POLARITY_ANY

# name -> argument types, in the order of include/ocuvex.h.
SIGNATURES = {
    "measurePairs": IMAGE_REF + [c_double] * 4 + [c_int32, c_double, c_double, c_int32, c_int32] +
                    [DOUBLE_P] * 3 + [INT_P],
    "findLine": IMAGE_REF + [c_double] * 5 + [c_int32, c_double, c_double, c_int32] +
                [DOUBLE_P] * 2 + [INT_P],
    "findCircle": IMAGE_REF + [c_double] * 4 + [c_int32, c_double, c_double, c_int32] +
                  [DOUBLE_P] * 2 + [INT_P],
    "measureBlobs": IMAGE_REF + [c_int32, c_double, c_double, c_int32, DOUBLE_P, INT_P],
}
_native.SIGNATURES.update(SIGNATURES)
_native.declare(lib, SIGNATURES)

Pair = collections.namedtuple("Pair", "first second width")
FoundLine = collections.namedtuple("FoundLine", "x0 y0 x1 y1 rms_distance used")
FoundCircle = collections.namedtuple("FoundCircle", "centre_x centre_y radius rms_distance used")
# The OCUVEX_BLOB_* places, in order.
BlobFeatures = collections.namedtuple(
    "BlobFeatures", "area centre_x centre_y left top width height perimeter circularity angle "
                    "major_axis minor_axis touches_border holes")

# Room of the first call of a search when the caller sets no capacity.
FIRST_ROOM = 64


def _method(function):
    """Makes function a method of Image."""
    setattr(Image, function.__name__, function)
    return function


def _rooms(call, capacity):
    """Calls call(room) -> count with room for FIRST_ROOM results (or capacity), again with room
    for all of them when the first was too small; returns (room, count)."""
    room = FIRST_ROOM if capacity is None else capacity
    while True:
        count = call(room)
        if capacity is not None or count <= room:
            return room, count
        room = count


@_method
def measure_pairs(self: Image, x0: float, y0: float, x1: float, y1: float, band_width: int = 1,
                  sigma: float = 1.0, min_strength: float = 10.0, polarity: int = PAIRS_ANY,
                  capacity: Optional[int] = None) -> List[Pair]:
    """The widths along the line from (x0, y0) to (x1, y1): Pair(first, second, width), the two
    edges' positions in pixels from (x0, y0) and their distance, in order along the line. The
    profile is the mean of band_width (odd, 1 to 255) samples across the line; polarity
    PAIRS_LIGHT (light bars), PAIRS_DARK (dark bars, slots) or PAIRS_ANY."""
    arrays = []

    def call(room):
        arrays[:] = [np.zeros(max(room, 1), dtype=np.float64) for _ in range(3)]
        count = c_int32(0)
        _call("measurePairs", *self._ref(), x0, y0, x1, y1, band_width, sigma, min_strength,
              polarity, room, *(a.ctypes.data_as(DOUBLE_P) for a in arrays), byref(count))
        return count.value

    room, count = _rooms(call, capacity)
    return [Pair(*(a[i].item() for a in arrays)) for i in range(min(count, room))]


@_method
def find_line(self: Image, x0: float, y0: float, x1: float, y1: float, search_width: float,
              calipers: int, sigma: float = 1.5, min_strength: float = 10.0,
              polarity: int = POLARITY_ANY) -> FoundLine:
    """The straight edge near the expected line from (x0, y0) to (x1, y1), from calipers
    search_width long across it: FoundLine(x0, y0, x1, y1), the two ends carried onto the edge,
    with the points' RMS distance and how many points were kept. polarity along the line's
    right-hand normal (-u_y, u_x)."""
    line = (c_double * 4)()
    rms, used = c_double(0), c_int32(0)
    _call("findLine", *self._ref(), x0, y0, x1, y1, search_width, calipers, sigma, min_strength,
          polarity, line, byref(rms), byref(used))
    return FoundLine(*line, rms.value, used.value)


@_method
def find_circle(self: Image, centre_x: float, centre_y: float, inner_radius: float,
                outer_radius: float, spokes: int, sigma: float = 1.5,
                min_strength: float = 10.0, polarity: int = POLARITY_ANY) -> FoundCircle:
    """The round edge near the expected centre, from spokes running from inner_radius out to
    outer_radius: FoundCircle(centre_x, centre_y, radius, rms_distance, used). polarity
    outward (POLARITY_RISING: lighter outside, a dark hole)."""
    circle = (c_double * 3)()
    rms, used = c_double(0), c_int32(0)
    _call("findCircle", *self._ref(), centre_x, centre_y, inner_radius, outer_radius, spokes,
          sigma, min_strength, polarity, circle, byref(rms), byref(used))
    return FoundCircle(*circle, rms.value, used.value)


@_method
def measure_blobs(self: Image, connectivity: int = CONNECTIVITY_8, min_area: float = 0.0,
                  max_area: float = float("inf"),
                  capacity: Optional[int] = None) -> List[BlobFeatures]:
    """analyze_blobs' blobs of a type-0 image, each with its BLOB_FEATURES features:
    BlobFeatures(area, centre_x, centre_y, left, top, width, height, perimeter, circularity,
    angle, major_axis, minor_axis, touches_border, holes)."""
    features = []

    def call(room):
        features[:] = [np.zeros(max(room, 1) * BLOB_FEATURES, dtype=np.float64)]
        count = c_int32(0)
        _call("measureBlobs", *self._ref(), connectivity, min_area, max_area, room,
              features[0].ctypes.data_as(DOUBLE_P), byref(count))
        return count.value

    room, count = _rooms(call, capacity)
    table = features[0].reshape(-1, BLOB_FEATURES)
    return [BlobFeatures(*row.tolist()) for row in table[:min(count, room)]]
