"""Locate, measure and show: the searches (template matches, caliper edges, blobs, Hough lines and
circles) and shape fits, and the drawings that show their results on an image.

Searches return lists of named tuples in the export's order. With ``capacity=None`` (the default)
every result found is returned: the export is called again with room for all of them when the
first room was too small. An integer capacity asks for at most that many, as a C host's arrays
hold them. The drawings change the image (a new buffer, as every operation) and return it, so
calls chain."""

from __future__ import annotations

import collections
from ctypes import byref, c_char_p, c_double, c_int32
from typing import List, Optional, Sequence, Union

import numpy as np
from numpy.typing import ArrayLike

from . import _native
from ._native import DOUBLE_P, IMAGE_REF, INT_P
from .core import Image, _call, lib
from ._constants import CONNECTIVITY_8, POLARITY_ANY, SHAPE_CIRCLE, SHAPE_LINE

# name -> argument types, in the order of include/ocuvex.h.
SIGNATURES = {
    # locate and measure
    "matchTemplate": IMAGE_REF + IMAGE_REF + [c_int32, c_double, c_double, c_int32] +
                     [DOUBLE_P] * 3 + [INT_P],
    "findEdges": IMAGE_REF + [c_double] * 6 + [c_int32, c_int32] + [DOUBLE_P] * 4 + [INT_P],
    "analyzeBlobs": IMAGE_REF + [c_int32, c_double, c_double, c_int32] + [DOUBLE_P] * 3 +
                    [INT_P] * 5,
    "houghLines": IMAGE_REF + [c_double, c_double, c_int32, c_double, c_double, c_int32] +
                  [DOUBLE_P] * 4 + [INT_P],
    "houghCircles": IMAGE_REF + [c_double] * 4 + [c_int32] * 3 + [DOUBLE_P] * 3 + [INT_P],
    "fitShape": [DOUBLE_P, DOUBLE_P, c_int32, c_int32, DOUBLE_P, DOUBLE_P],
    # show
    "drawLine": IMAGE_REF + [c_double] * 4 + [DOUBLE_P, c_int32],
    "drawCircle": IMAGE_REF + [c_double] * 3 + [DOUBLE_P, c_int32],
    "drawRectangle": IMAGE_REF + [c_double] * 4 + [DOUBLE_P, c_int32],
    "drawPolygon": IMAGE_REF + [DOUBLE_P, DOUBLE_P, c_int32, c_int32, DOUBLE_P, c_int32],
    "drawText": IMAGE_REF + [c_char_p] + [c_double] * 3 + [DOUBLE_P, c_int32],
}
_native.SIGNATURES.update(SIGNATURES)
_native.declare(lib, SIGNATURES)

Match = collections.namedtuple("Match", "x y score")
Edge = collections.namedtuple("Edge", "x y position strength")
Blob = collections.namedtuple("Blob", "area centre_x centre_y left top width height")
Segment = collections.namedtuple("Segment", "x0 y0 x1 y1")
Circle = collections.namedtuple("Circle", "x y radius")
LineFit = collections.namedtuple("LineFit", "direction_x direction_y point_x point_y rms_distance")
CircleFit = collections.namedtuple("CircleFit", "centre_x centre_y radius rms_distance")
RotatedBox = collections.namedtuple("RotatedBox", "centre_x centre_y width height angle")

# A colour: (blue, green, red), or one number for all three (the value of a one-channel image).
Colour = Union[float, Sequence[float]]

# Room of the first call of a search when the caller sets no capacity.
FIRST_ROOM = 64


def _pointer(array):
    return array.ctypes.data_as(INT_P if array.dtype == np.int32 else DOUBLE_P)


def _search(export, arguments, fields, capacity):
    """Calls a search export with one host array per field (np.float64 or np.int32) and returns
    the results written as tuples of fields' values, in the export's order."""
    room = FIRST_ROOM if capacity is None else capacity
    while True:
        arrays = [np.zeros(max(room, 1), dtype=dtype) for dtype in fields]
        count = c_int32(0)
        _call(export, *arguments, room, *(_pointer(a) for a in arrays), byref(count))
        if capacity is not None or count.value <= room:
            break
        room = count.value
    written = min(count.value, room)
    return [tuple(a[i].item() for a in arrays) for i in range(written)]


def _method(function):
    """Makes function a method of Image."""
    setattr(Image, function.__name__, function)
    return function


def _points(points):
    """Separate x and y arrays of float64 from (x, y) pairs."""
    pairs = np.asarray(points, dtype=np.float64).reshape(-1, 2)
    return np.ascontiguousarray(pairs[:, 0]), np.ascontiguousarray(pairs[:, 1])


def _colour(colour):
    """Blue, green, red as three doubles; a single number is that value in all three (on a
    one-channel image the first is the value)."""
    values = np.broadcast_to(np.asarray(colour, dtype=np.float64), (3,))
    return (c_double * 3)(*values)


# ---- locate and measure -------------------------------------------------------------------

@_method
def match_template(self: Image, pattern: Image, method: int, min_score: float,
                   min_distance: float, capacity: Optional[int] = None) -> List[Match]:
    """Where pattern (an Image of this image's type: 0, 5 or 16) appears, best score first:
    Match(x, y, score), x, y the pattern's centre there to a fraction of a pixel. method
    MATCH_CCOEFF_NORMED, MATCH_CCORR_NORMED or MATCH_SQDIFF_NORMED (scored 1 - R); kept matches
    lie min_distance pixels apart at least."""
    fields = [np.float64] * 3
    return [Match(*m) for m in _search(
        "matchTemplate", (*self._ref(), *pattern._ref(), method, min_score, min_distance),
        fields, capacity)]


@_method
def find_edges(self: Image, x0: float, y0: float, x1: float, y1: float, sigma: float,
               min_strength: float, polarity: int = POLARITY_ANY,
               capacity: Optional[int] = None) -> List[Edge]:
    """The edges the line from (x0, y0) to (x1, y1) crosses, in order along it: Edge(x, y,
    position, strength); position in pixels from (x0, y0), strength in grey levels per pixel,
    positive where values rise along the line. polarity POLARITY_RISING, POLARITY_FALLING or
    POLARITY_ANY."""
    fields = [np.float64] * 4
    return [Edge(*e) for e in _search(
        "findEdges", (*self._ref(), x0, y0, x1, y1, sigma, min_strength, polarity), fields,
        capacity)]


@_method
def analyze_blobs(self: Image, connectivity: int = CONNECTIVITY_8, min_area: float = 0.0,
                  max_area: float = float("inf"),
                  capacity: Optional[int] = None) -> List[Blob]:
    """The connected components of the non-zero pixels of a type-0 image whose pixel count lies
    within [min_area, max_area], in OpenCV's label order: Blob(area, centre_x, centre_y, left,
    top, width, height)."""
    fields = [np.float64] * 3 + [np.int32] * 4
    return [Blob(*b) for b in _search(
        "analyzeBlobs", (*self._ref(), connectivity, min_area, max_area), fields, capacity)]


@_method
def hough_lines(self: Image, rho: float, theta: float, threshold: int, min_length: float = 0.0,
                max_gap: float = 0.0, capacity: Optional[int] = None) -> List[Segment]:
    """OpenCV's probabilistic Hough segments of a type-0 image: Segment(x0, y0, x1, y1)."""
    fields = [np.float64] * 4
    return [Segment(*s) for s in _search(
        "houghLines", (*self._ref(), rho, theta, threshold, min_length, max_gap), fields,
        capacity)]


@_method
def hough_circles(self: Image, dp: float, min_distance: float, edge_threshold: float,
                  centre_threshold: float, min_radius: int = 0, max_radius: int = 0,
                  capacity: Optional[int] = None) -> List[Circle]:
    """OpenCV's Hough gradient circles of a type-0 image: Circle(x, y, radius); max_radius 0
    sets no upper limit."""
    fields = [np.float64] * 3
    return [Circle(*c) for c in _search(
        "houghCircles", (*self._ref(), dp, min_distance, edge_threshold, centre_threshold,
                         min_radius, max_radius), fields, capacity)]


def fit_shape(points: ArrayLike, shape: int) -> Union[LineFit, CircleFit, RotatedBox]:
    """A shape through measured (x, y) points: SHAPE_LINE gives LineFit (unit direction, a point
    on the line, the points' RMS distance from it), SHAPE_CIRCLE CircleFit (the least-squares
    circle), SHAPE_ELLIPSE and SHAPE_RECTANGLE a RotatedBox (centre, width, height, angle in
    degrees)."""
    x, y = _points(points)
    result = np.zeros(5, dtype=np.float64)
    rms = c_double(0)
    _call("fitShape", _pointer(x), _pointer(y), len(x), shape, _pointer(result), byref(rms))
    if shape == SHAPE_LINE:
        return LineFit(*result[:4].tolist(), rms.value)
    if shape == SHAPE_CIRCLE:
        return CircleFit(*result[:3].tolist(), rms.value)
    return RotatedBox(*result.tolist())


# ---- show ----------------------------------------------------------------------------------

@_method
def draw_line(self: Image, x0: float, y0: float, x1: float, y1: float, colour: Colour,
              thickness: int = 1) -> Image:
    """A line from (x0, y0) to (x1, y1); colour blue, green, red (or one number)."""
    _call("drawLine", *self._ref(), x0, y0, x1, y1, _colour(colour), thickness)
    return self


@_method
def draw_circle(self: Image, centre_x: float, centre_y: float, radius: float, colour: Colour,
                thickness: int = 1) -> Image:
    """A circle; thickness FILLED (-1) fills it."""
    _call("drawCircle", *self._ref(), centre_x, centre_y, radius, _colour(colour), thickness)
    return self


@_method
def draw_rectangle(self: Image, left: float, top: float, width: float, height: float,
                   colour: Colour, thickness: int = 1) -> Image:
    """A rectangle of width x height pixels from (left, top); FILLED fills it."""
    _call("drawRectangle", *self._ref(), left, top, width, height, _colour(colour), thickness)
    return self


@_method
def draw_polygon(self: Image, points: ArrayLike, closed: bool, colour: Colour,
                 thickness: int = 1) -> Image:
    """A polyline through (x, y) points, joined back to the first when closed; FILLED fills
    it."""
    x, y = _points(points)
    _call("drawPolygon", *self._ref(), _pointer(x), _pointer(y), len(x), int(closed),
          _colour(colour), thickness)
    return self


@_method
def draw_text(self: Image, text: str, x: float, y: float, scale: float, colour: Colour,
              thickness: int = 1) -> Image:
    """Text in OpenCV's simplex font, (x, y) the left end of its baseline."""
    _call("drawText", *self._ref(), text.encode("utf-8"), x, y, scale, _colour(colour),
          thickness)
    return self
