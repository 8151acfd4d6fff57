"""Millimetres: the measuring plane of a chessboard picture (calibratePlane) and the conversion
of points between pixels and that plane (pixelsToWorld).

``calibrate_plane`` returns ``Plane(homography, rms_error)``: the 3 x 3 homography from pixels to
the board's plane in the units of ``square_size``, and how far the board's corners lie from it.
``pixels_to_world`` converts (x, y) points with it, and back with ``inverse=True``. Give both the
same camera model (``Calibration.camera_matrix`` and ``distortion_coefficients`` of
``calibrate_camera``) or none. ``calibrate_plane`` is also a method of ``Image``."""

from __future__ import annotations

from ctypes import byref, c_double, c_int32
from typing import NamedTuple, Optional

import numpy as np
from numpy.typing import ArrayLike

from . import _native
from ._native import DOUBLE_P, IMAGE_REF
from .core import Image, _call, lib

# name -> argument types, in the order of include/ocuvex.h.
SIGNATURES = {
    "calibratePlane": IMAGE_REF + [c_int32, c_int32, c_double, DOUBLE_P, DOUBLE_P, DOUBLE_P,
                                   DOUBLE_P],
    "pixelsToWorld": [DOUBLE_P, DOUBLE_P, DOUBLE_P, c_int32, c_int32, DOUBLE_P, DOUBLE_P],
}
_native.SIGNATURES.update(SIGNATURES)
_native.declare(lib, SIGNATURES)


class Plane(NamedTuple):
    """A measuring plane (calibratePlane): homography, 3 x 3, pixel -> plane; rms_error, the
    root mean square distance of the board's mapped corners from their plane points, in plane
    units."""
    homography: np.ndarray
    rms_error: float


def _model(camera_matrix, distortion_coefficients):
    """The two camera arrays as doubles (None for none); one without the other is the export's
    to refuse."""
    camera = None if camera_matrix is None else \
        np.ascontiguousarray(camera_matrix, dtype=np.float64).reshape(9)
    coefficients = None if distortion_coefficients is None else \
        np.ascontiguousarray(distortion_coefficients, dtype=np.float64).reshape(5)
    return camera, coefficients


def _pointer(array):
    return None if array is None else array.ctypes.data_as(DOUBLE_P)


def calibrate_plane(image: Image, board_width: int, board_height: int, square_size: float,
                    camera_matrix: Optional[ArrayLike] = None,
                    distortion_coefficients: Optional[ArrayLike] = None) -> Plane:
    """The plane of the chessboard (board_width x board_height inner corners, squares of
    square_size) that the picture (type 0 or 16) shows, with the corners undistorted first when
    a camera model is given. A picture without the board raises OcuvexError (status 1)."""
    camera, coefficients = _model(camera_matrix, distortion_coefficients)
    homography = np.zeros(9, dtype=np.float64)
    rms = c_double(0)
    _call("calibratePlane", *image._ref(), board_width, board_height, square_size,
          _pointer(camera), _pointer(coefficients), _pointer(homography), byref(rms))
    return Plane(homography.reshape(3, 3), rms.value)


Image.calibrate_plane = calibrate_plane


def pixels_to_world(points: ArrayLike, homography: ArrayLike,
                    camera_matrix: Optional[ArrayLike] = None,
                    distortion_coefficients: Optional[ArrayLike] = None,
                    inverse: bool = False) -> np.ndarray:
    """(x, y) points converted from pixels to the plane of homography (undistorted first with a
    camera model), or back with inverse (the model's distortion applied last): an n x 2 array of
    float64."""
    pairs = np.array(points, dtype=np.float64).reshape(-1, 2)
    x, y = np.ascontiguousarray(pairs[:, 0]), np.ascontiguousarray(pairs[:, 1])
    h = np.ascontiguousarray(homography, dtype=np.float64).reshape(9)
    camera, coefficients = _model(camera_matrix, distortion_coefficients)
    _call("pixelsToWorld", _pointer(h), _pointer(camera), _pointer(coefficients), int(inverse),
          len(x), _pointer(x), _pointer(y))
    return np.stack([x, y], axis=1)
