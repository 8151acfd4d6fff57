"""Find a part however it lies: shape-based matching (``Image.find_shape``) and the placing of
points drawn in the model's pixels onto a found part (``transform_points``).

``find_shape`` returns a list of ``Pose`` named tuples, strongest first; with ``capacity=None``
(the default) every match found is returned, as the other searches do. A ``Pose`` (or its first
four values) is what ``transform_points`` takes."""

from __future__ import annotations

import collections
from ctypes import byref, c_double, c_int32
from typing import List, Optional, Sequence

import numpy as np
from numpy.typing import ArrayLike

from . import _native
from ._native import DOUBLE_P, IMAGE_REF, INT_P
from ._constants import POSE_VALUES, SHAPE_POLARITY_SAME
from .core import Image, _call, lib
from .measure import FIRST_ROOM, _method, _points

# name -> argument types, in the order of include/ocuvex.h.
SIGNATURES = {
    "findShape": IMAGE_REF + IMAGE_REF + [c_double] * 5 + [c_int32, c_int32, DOUBLE_P, INT_P],
    "transformPoints": [DOUBLE_P, c_int32, c_int32, c_int32, c_int32, DOUBLE_P, DOUBLE_P],
}
_native.SIGNATURES.update(SIGNATURES)
_native.declare(lib, SIGNATURES)

Pose = collections.namedtuple("Pose", "x y angle scale score")


@_method
def find_shape(self: Image, model: Image, angle_start: float = 0.0, angle_extent: float = 360.0,
               scale_min: float = 1.0, scale_max: float = 1.0, min_score: float = 0.7,
               polarity: int = SHAPE_POLARITY_SAME,
               capacity: Optional[int] = None) -> List[Pose]:
    """Every place where model's shape (an Image of type 0 or 16, at least 8 x 8, not larger than
    this image) appears in this image (type 0 or 16), turned within [angle_start, angle_start +
    angle_extent] degrees and scaled within [scale_min, scale_max], strongest first:
    Pose(x, y, angle, scale, score), x, y the model's centre ((width - 1) / 2, (height - 1) / 2)
    in the image, the angle counter-clockwise on the screen as cv.getRotationMatrix2D turns.
    polarity SHAPE_POLARITY_SAME, SHAPE_POLARITY_WHOLE (the whole contrast may be reversed) or
    SHAPE_POLARITY_EACH (each point's)."""
    room = FIRST_ROOM if capacity is None else capacity
    while True:
        poses = np.zeros(max(room, 1) * POSE_VALUES, dtype=np.float64)
        count = c_int32(0)
        _call("findShape", *self._ref(), *model._ref(), angle_start, angle_extent, scale_min,
              scale_max, min_score, polarity, room, poses.ctypes.data_as(DOUBLE_P), byref(count))
        if capacity is not None or count.value <= room:
            break
        room = count.value
    written = min(count.value, room)
    return [Pose(*poses[POSE_VALUES * i:POSE_VALUES * (i + 1)].tolist()) for i in range(written)]


def transform_points(pose: Sequence[float], model_width: int, model_height: int,
                     points: ArrayLike, inverse: bool = False) -> np.ndarray:
    """Points (x, y pairs) in the model's pixels mapped into the image by pose (x, y, angle,
    scale: a Pose or its first four values), or back from the image with inverse=True: an
    n x 2 float64 array. p' = c + s R(a) (p - m), m the model's centre."""
    x, y = _points(points)
    values = (c_double * 4)(*[float(v) for v in list(pose)[:4]])
    _call("transformPoints", values, model_width, model_height, int(bool(inverse)), len(x),
          x.ctypes.data_as(DOUBLE_P), y.ctypes.data_as(DOUBLE_P))
    return np.stack([x, y], axis=1)
