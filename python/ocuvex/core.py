"""The pythonic layer: images, capture streams and video writers that own their library objects,
numpy conversion without guessing, and a method or function for every export."""

from __future__ import annotations

import collections
import ctypes
import os
from typing import Iterator, List, Optional, Tuple, TypeVar, Union
from ctypes import byref, c_char_p, c_double, c_int32, c_int64, c_uint16, c_void_p

import numpy as np
from numpy.typing import ArrayLike, DTypeLike

from . import _native
from .errors import NoDataError, OcuvexError, check

lib = _native.load()

# Every constant of include/ocuvex.h, by its name without the OCUVEX_ prefix.
from ._constants import *  # noqa: E402,F401,F403
from ._constants import (BGR8, FLOAT32, FLOAT64, GREY8, GREY16, INPAINT_NS,  # noqa: E402
                         INPAINT_TELEA, INTER_AREA, INTER_CUBIC, INTER_LANCZOS4, INTER_LINEAR,
                         INTER_NEAREST, LINE_8, PATTERN_CHESSBOARD, TINT_BLUE, TINT_CYAN,
                         TINT_GREEN, TINT_MAGENTA, TINT_RED, TINT_YELLOW)

# The five pixel types: code -> (numpy dtype, channels).
PIXEL_TYPES = {
    GREY8: (np.dtype(np.uint8), 1),
    GREY16: (np.dtype(np.uint16), 1),
    FLOAT32: (np.dtype(np.float32), 1),
    FLOAT64: (np.dtype(np.float64), 1),
    BGR8: (np.dtype(np.uint8), 3),
}

# Shorter names of resize's interpolation codes and tint's colours, as the binding had them.
NEAREST, BILINEAR, BICUBIC, AREA, LANCZOS4 = (INTER_NEAREST, INTER_LINEAR, INTER_CUBIC,
                                              INTER_AREA, INTER_LANCZOS4)
RED, GREEN, BLUE, CYAN, MAGENTA, YELLOW = (TINT_RED, TINT_GREEN, TINT_BLUE, TINT_CYAN,
                                           TINT_MAGENTA, TINT_YELLOW)

Statistics = collections.namedtuple(
    "Statistics", "mean standard_deviation minimum maximum pixel_count")
ContourMeasures = collections.namedtuple("ContourMeasures", "rectangle area length")
Contour = collections.namedtuple("Contour", "points next previous first_child parent")
Calibration = collections.namedtuple(
    "Calibration", "camera_matrix distortion_coefficients average_error")

# What the file and path arguments take: text, bytes or a path object.
PathLike = Union[str, bytes, "os.PathLike[str]"]
_Self = TypeVar("_Self", bound="_LibraryObject")

# A link of the contour table that names no contour.
NO_LINK = 65535


def _call(name, *arguments):
    return check(name, getattr(lib, name)(*arguments))


def _path(path):
    return os.fsencode(path)


def pixel_type_of(array: ArrayLike) -> int:
    """The pixel type of a numpy array, from its dtype and shape alone: uint8 H x W -> 0,
    uint16 H x W -> 2, float32 H x W -> 5, float64 H x W -> 6, uint8 H x W x 3 -> 16.
    Any other array is refused with TypeError."""
    array = np.asarray(array)
    dtype = array.dtype.newbyteorder("=") if array.dtype.byteorder not in "=|" else array.dtype
    for code, (expected, channels) in PIXEL_TYPES.items():
        shape_fits = (array.ndim == 2 if channels == 1 else
                      array.ndim == 3 and array.shape[2] == channels)
        if dtype == expected and shape_fits:
            return code
    raise TypeError(
        "an Ocuvex image is uint8 H x W (type 0), uint16 H x W (2), float32 H x W (5), float64 "
        "H x W (6) or uint8 H x W x 3 in blue, green, red order (16); got %s of shape %s"
        % (array.dtype, array.shape))


def _as_pixels(array):
    array = np.asarray(array)
    code = pixel_type_of(array)
    dtype, _ = PIXEL_TYPES[code]
    # Native byte order and no gap between lines, as a buffer of the library is laid out.
    return np.ascontiguousarray(array, dtype=dtype), code


def _absent():
    return (None, None, None, None)


class Image:
    """An image of the library: its handle, width, height and pixel type.

    The buffer belongs to this object: it is freed when the object goes, by close() and at the end
    of a with block. Operations replace the image in place (the library writes every result back
    into a new buffer) and return the image itself, so calls chain."""

    def __init__(self, width: int = 0, height: int = 0, pixel_type: int = GREY8) -> None:
        """Image() holds no buffer; Image(width, height, pixel_type) allocates an uninitialised
        one."""
        self._handle = c_int64(0)
        self._width = c_int32(width)
        self._height = c_int32(height)
        self._type = c_int32(pixel_type)
        if width or height:
            _call("allocateMemory", *self._ref())

    def _ref(self):
        return (byref(self._handle), byref(self._width), byref(self._height), byref(self._type))

    # ---- the four values -------------------------------------------------------------------

    @property
    def handle(self) -> int:
        """The buffer's handle (its address; 0 when the image holds none)."""
        return self._handle.value

    @property
    def width(self) -> int:
        """Pixels per line (0 without a buffer)."""
        return self._width.value

    @property
    def height(self) -> int:
        """Lines (0 without a buffer)."""
        return self._height.value

    @property
    def pixel_type(self) -> int:
        """The pixel type: 0, 2, 5, 6 or 16 (GREY8 ... BGR8)."""
        return self._type.value

    @property
    def shape(self) -> Tuple[int, ...]:
        """The numpy shape of to_array(): (height, width), or (height, width, 3) for type 16."""
        _, channels = PIXEL_TYPES.get(self.pixel_type, (None, 1))
        return (self.height, self.width) + ((channels,) if channels > 1 else ())

    def __repr__(self) -> str:
        return "<ocuvex.Image %d x %d type %d handle %d>" % (
            self.width, self.height, self.pixel_type, self.handle)

    # ---- lifetime ------------------------------------------------------------------------

    def close(self) -> None:
        """Free the buffer (freeMemory); the image then holds none. Closing twice is harmless."""
        if self._handle.value:
            _call("freeMemory", byref(self._handle))

    def __enter__(self) -> "Image":
        return self

    def __exit__(self, *exception: object) -> bool:
        self.close()
        return False

    def __del__(self) -> None:
        try:
            if self._handle.value and lib is not None:
                lib.freeMemory(byref(self._handle))
        except Exception:
            pass  # the interpreter is shutting down

    # ---- numpy ---------------------------------------------------------------------------

    @classmethod
    def from_array(cls, array: ArrayLike) -> "Image":
        """A new image holding a copy of a numpy array (see pixel_type_of)."""
        image = cls()
        image.set_values(array)
        return image

    def set_values(self, array: ArrayLike) -> "Image":
        """Replace the image by a copy of a numpy array (setValues)."""
        pixels, code = _as_pixels(array)
        width, height, pixel_type = c_int32(pixels.shape[1]), c_int32(pixels.shape[0]), c_int32(code)
        # The array's values go in only once the call has succeeded.
        handle = c_int64(self._handle.value)
        _call("setValues", byref(handle), byref(width), byref(height), byref(pixel_type),
              pixels.ctypes.data_as(c_void_p))
        self._handle.value, self._width.value = handle.value, width.value
        self._height.value, self._type.value = height.value, pixel_type.value
        return self

    def to_array(self) -> np.ndarray:
        """A numpy copy of the pixels (getValues), of the dtype and shape of the pixel type."""
        if self.pixel_type not in PIXEL_TYPES:
            raise TypeError("pixel type %d has no numpy form" % self.pixel_type)
        dtype, _ = PIXEL_TYPES[self.pixel_type]
        array = np.empty(self.shape, dtype=dtype)
        _call("getValues", *self._ref(), array.ctypes.data_as(c_void_p))
        return array

    def __array__(self, dtype: Optional[DTypeLike] = None,
                  copy: Optional[bool] = None) -> np.ndarray:
        array = self.to_array()
        return array if dtype is None else array.astype(dtype)

    def copy(self) -> "Image":
        """A new image with a copy of this one's pixels (its own buffer)."""
        return Image.from_array(self.to_array())

    # ---- pixel types ---------------------------------------------------------------------

    def type_cast(self, pixel_type: int) -> "Image":
        """Convert to another of the five pixel types with the library's linear value maps
        (typeCast)."""
        _call("typeCast", *self._ref(), pixel_type)
        return self

    # ---- arithmetic, overlay, tint, invert, threshold --------------------------------------

    def _arithmetic(self, name, other, scalar):
        second = other._ref() if other is not None else _absent()
        _call(name, *self._ref(), *second, scalar)
        return self

    def add(self, other: Optional["Image"] = None, scalar: float = 0.0) -> "Image":
        """self = self + other + scalar (other None stands for 0)."""
        return self._arithmetic("addImages", other, scalar)

    def subtract(self, other: Optional["Image"] = None, scalar: float = 0.0) -> "Image":
        """self = self - other - scalar (other None stands for 0)."""
        return self._arithmetic("subtractImages", other, scalar)

    def multiply(self, other: Optional["Image"] = None, scalar: float = 1.0) -> "Image":
        """self = self * other * scalar (other None stands for 1)."""
        return self._arithmetic("multiplyImages", other, scalar)

    def divide(self, other: Optional["Image"] = None, scalar: float = 1.0) -> "Image":
        """self = self / other / scalar (other None stands for 1; a division by 0 gives 0)."""
        return self._arithmetic("divideImages", other, scalar)

    def overlay(self, weight1: float, other: "Image", weight2: float) -> "Image":
        """self = weight1 * self + weight2 * other, each weight within 0..1."""
        _call("overlayImages", *self._ref(), weight1, *other._ref(), weight2)
        return self

    def tint(self, colour: int) -> "Image":
        """Keep only the channels of colour (RED, GREEN, BLUE, CYAN, MAGENTA, YELLOW; any other
        value keeps all three); the image becomes type 16 (tintImage)."""
        _call("tintImage", *self._ref(), colour)
        return self

    def invert(self) -> "Image":
        """Invert the values within the pixel type's range (invert)."""
        _call("invert", *self._ref())
        return self

    def threshold(self, lower: float, upper: float) -> "Image":
        """A type-0 mask: 255 where lower <= value <= upper, else 0."""
        _call("threshold", *self._ref(), lower, upper)
        return self

    # ---- filters, noise, inpainting -------------------------------------------------------

    def blur(self, kernel_width: int, kernel_height: Optional[int] = None) -> "Image":
        """Box blur in place (the buffer keeps its handle)."""
        kernel_height = kernel_width if kernel_height is None else kernel_height
        _call("blur", *self._ref(), kernel_width, kernel_height)
        return self

    def canny(self, threshold1: float, threshold2: float) -> "Image":
        """OpenCV's Canny edges with the two hysteresis thresholds: a type-0 edge image."""
        _call("canny", *self._ref(), threshold1, threshold2)
        return self

    def resize(self, width: int, height: int, interpolation: int = BILINEAR) -> "Image":
        """Resize to width x height with an interpolation code (NEAREST, BILINEAR, BICUBIC, AREA,
        LANCZOS4, ...)."""
        _call("resize", *self._ref(), byref(c_int32(width)), byref(c_int32(height)),
              interpolation)
        return self

    def gaussian_noise(self, mean: float, standard_deviation: float) -> "Image":
        """Replace the pixels by normally distributed draws of that mean and standard deviation
        (gaussianNoise)."""
        _call("gaussianNoise", *self._ref(), mean, standard_deviation)
        return self

    def salt_pepper_noise(self, value1: float, value2: float) -> "Image":
        """Replace each pixel of a one-channel image by value1 or value2, half and half at random
        (saltPepperNoise)."""
        _call("saltPepperNoise", *self._ref(), value1, value2)
        return self

    def inpaint(self, mask: "Image", radius: int, method: int = INPAINT_TELEA) -> "Image":
        """Fill the pixels where mask (a type-0 Image of this size) is non-zero from their
        surroundings within radius (INPAINT_TELEA or INPAINT_NS)."""
        _call("inpaint", *self._ref(), *mask._ref(), radius, method)
        return self

    # ---- prepare: morphology, colour, smoothing, gradients, contrast, thresholds, geometry ----

    def morphology(self, operation: int, shape: int = 0, kernel_width: int = 3,
                   kernel_height: Optional[int] = None, iterations: int = 1) -> "Image":
        """OpenCV's morphologyEx with a structuring element of shape (MORPH_SHAPE_RECT 0, _CROSS 1,
        _ELLIPSE 2)
        and kernel_width x kernel_height (1..255, height as the width when None), anchored at its
        centre, iterations times (1..100); operation MORPH_ERODE 0 ... MORPH_HITMISS 7 (OpenCV's
        numbers; MORPH_HITMISS on type 0 only)."""
        kernel_height = kernel_width if kernel_height is None else kernel_height
        _call("morphology", *self._ref(), operation, shape, kernel_width, kernel_height,
              iterations)
        return self

    def convert_color(self, code: int) -> "Image":
        """cvtColor with the conversion code (COLOR_BGR_TO_HSV, ...: OpenCV's numbers); the image
        must be of the code's source type (16, or 0 for COLOR_GREY_TO_BGR)."""
        _call("convertColor", *self._ref(), code)
        return self

    def gaussian_blur(self, kernel_width: int, kernel_height: Optional[int] = None,
                      sigma_x: float = 0.0, sigma_y: float = 0.0) -> "Image":
        """GaussianBlur: sides odd 1..255 or 0 (then worked out from sigma); a sigma of 0 is
        worked out from the side, sigma_y 0 takes sigma_x."""
        kernel_height = kernel_width if kernel_height is None else kernel_height
        _call("gaussianBlur", *self._ref(), kernel_width, kernel_height, sigma_x, sigma_y)
        return self

    def median_blur(self, kernel_size: int) -> "Image":
        """medianBlur with an odd kernel_size 3..255 (types 2 and 5: 3 or 5 only)."""
        _call("medianBlur", *self._ref(), kernel_size)
        return self

    def sobel(self, dx: int, dy: int, kernel_size: int = 3) -> "Image":
        """Sobel derivative of orders dx, dy (0..2, not both 0) into a float32 image (float64
        from float64); kernel_size 1, 3, 5 or 7, or KERNEL_SCHARR -1 (dx + dy = 1). A colour
        image raises MultiChannelError."""
        _call("sobel", *self._ref(), dx, dy, kernel_size)
        return self

    def laplacian(self, kernel_size: int = 1) -> "Image":
        """Laplacian (kernel_size 1, 3, 5 or 7) into a float32 image (float64 from float64)."""
        _call("laplacian", *self._ref(), kernel_size)
        return self

    def equalize_histogram(self) -> "Image":
        """equalizeHist of a type-0 image."""
        _call("equalizeHistogram", *self._ref())
        return self

    def clahe(self, clip_limit: float = 40.0, tiles_x: int = 8, tiles_y: int = 8) -> "Image":
        """Contrast-limited adaptive histogram equalisation of a type-0 or type-2 image; OpenCV's
        defaults are clip limit 40 and 8 x 8 tiles."""
        _call("clahe", *self._ref(), clip_limit, tiles_x, tiles_y)
        return self

    def histogram(self, bins: int = 256, low: float = 0.0, high: float = 256.0,
                  mask: Optional["Image"] = None) -> np.ndarray:
        """calcHist of a one-channel image: counts of bins uniform bins over [low, high), where
        mask (an Image) is non-zero or over the whole image; a float64 array of bins counts. The
        image is not changed."""
        mask = mask if mask is not None else Image()
        counts = np.zeros(max(int(bins), 1), dtype=np.float64)
        _call("histogram", *self._ref(), *mask._ref(), bins, low, high,
              counts.ctypes.data_as(_native.DOUBLE_P))
        return counts

    def normalize(self, low: float = 0.0, high: float = 255.0) -> "Image":
        """normalize with NORM_MINMAX onto [low, high], keeping the pixel type."""
        _call("normalize", *self._ref(), low, high)
        return self

    def auto_threshold(self, method: int = THRESH_OTSU, invert: bool = False) -> float:
        """Threshold a type-0 image at the level Otsu's (THRESH_OTSU) or the triangle
        (THRESH_TRIANGLE) method chooses: 255 above it, else 0 (the other way round with invert).
        Returns the level; the image becomes the mask."""
        level = c_double(0)
        _call("autoThreshold", *self._ref(), method, int(invert), byref(level))
        return level.value

    def adaptive_threshold(self, method: int, block_size: int, offset: float,
                           invert: bool = False) -> "Image":
        """adaptiveThreshold of a type-0 image with max 255: method ADAPTIVE_MEAN_C 0 or
        ADAPTIVE_GAUSSIAN_C 1, an odd block_size 3..255, offset subtracted from the local mean."""
        _call("adaptiveThreshold", *self._ref(), method, block_size, offset, int(invert))
        return self

    def rotate(self, angle: float, centre_x: Optional[float] = None,
               centre_y: Optional[float] = None, scale: float = 1.0,
               interpolation: int = BILINEAR, whole_image: bool = False) -> "Image":
        """Rotate by angle degrees (counter-clockwise) about (centre_x, centre_y), the image's
        centre when None, and scale (getRotationMatrix2D, warpAffine, border 0). whole_image
        turns it about its own centre into an image large enough for all of it."""
        centre_x = (self.width - 1) / 2 if centre_x is None else centre_x
        centre_y = (self.height - 1) / 2 if centre_y is None else centre_y
        _call("rotateImage", *self._ref(), angle, centre_x, centre_y, scale, interpolation,
              int(whole_image))
        return self

    def warp_perspective(self, source_corners: ArrayLike, target_corners: ArrayLike,
                         width: int, height: int, interpolation: int = BILINEAR) -> "Image":
        """Map four source corners onto four target corners (each four (x, y) pairs) into a new
        width x height image (getPerspectiveTransform, warpPerspective, border 0)."""
        source = np.ascontiguousarray(source_corners, dtype=np.float64).reshape(8)
        target = np.ascontiguousarray(target_corners, dtype=np.float64).reshape(8)
        _call("warpPerspective", *self._ref(), source.ctypes.data_as(_native.DOUBLE_P),
              target.ctypes.data_as(_native.DOUBLE_P), width, height, interpolation)
        return self

    def flip(self, mode: int) -> "Image":
        """FLIP_HORIZONTAL 0 (left and right), FLIP_VERTICAL 1, FLIP_BOTH 2, or a turn clockwise:
        FLIP_ROTATE_90 3, FLIP_ROTATE_180 4, FLIP_ROTATE_270 5."""
        _call("flipImage", *self._ref(), mode)
        return self

    # ---- regions ---------------------------------------------------------------------------

    def crop(self, x1: int, y1: int, x2: int, y2: int) -> "Image":
        """Crop to the corner rectangle (x1, y1)-(x2, y2); x2, y2 lie one past the last column
        and line kept."""
        _call("cropImage", *self._ref(), (c_int32 * 4)(x1, y1, x2, y2))
        return self

    def roi_from_mask(self, mask: "Image") -> "Image":
        """Keep the pixels where mask (an Image of this size) is non-zero; the others become the
        background, 0 converted to the image's type (ROIFromMask)."""
        _call("ROIFromMask", *self._ref(), *mask._ref())
        return self

    def extract_line(self, x1: int, y1: int, x2: int, y2: int,
                     connectivity: int = LINE_8) -> np.ndarray:
        """The values met from (x1, y1) to (x2, y2), float64: shape (n,), or (n, 3) for type
        16."""
        dx, dy = abs(x2 - x1), abs(y2 - y1)
        # Room for either walk, so that any connectivity is safe to pass on.
        positions = dx + dy + 1
        channels = 3 if self.pixel_type == BGR8 else 1
        profile = np.zeros(positions * channels, dtype=np.float64)
        count = c_int32(0)
        _call("extractLine", *self._ref(), (c_int32 * 4)(x1, y1, x2, y2), connectivity,
              profile.ctypes.data_as(_native.DOUBLE_P), byref(count))
        samples = profile[:count.value]
        return samples.reshape(-1, 3) if channels == 3 else samples

    def contour_table(self) -> "Image":
        """The contour table of this type-0 image, as a new type-2 image (calculateContours)."""
        table = Image()
        _call("calculateContours", *self._ref(), *table._ref())
        return table

    def contours(self) -> List[Contour]:
        """The contours as OpenCV's findContours gives them with their links; a missing link is
        -1, as in OpenCV's hierarchy."""
        with self.contour_table() as table:
            cells = table.to_array().astype(np.int64)
        link = lambda value: -1 if value == NO_LINK else int(value)
        result = []
        for i in range(cells.shape[0] // 2):
            xs, ys = cells[2 * i], cells[2 * i + 1]
            n = int(xs[0])
            points = np.stack([xs[3:3 + n], ys[3:3 + n]], axis=1)
            result.append(Contour(points, link(xs[1]), link(ys[1]), link(xs[2]), link(ys[2])))
        return result

    @classmethod
    def from_contour(cls, width: int, height: int,
                     points: ArrayLike) -> Tuple["Image", ContourMeasures]:
        """A type-0 mask of width x height filled inside the polygon points ((x, y) pairs), and
        its measures. A point out of range raises PointOutsideError, whose `image` and `measures`
        carry the results all the same."""
        points = np.asarray(points, dtype=np.int32).reshape(-1, 2)
        # The first four integers receive the bounding rectangle, also for one point.
        cells = np.zeros(max(points.size, 4), dtype=np.int32)
        cells[:points.size] = points.ravel()
        area, length = c_double(0), c_double(0)
        image = cls()
        image._width.value, image._height.value = width, height
        status = lib.maskFromContour(*image._ref(), cells.ctypes.data_as(_native.INT_P),
                                     len(points), byref(area), byref(length))
        measures = ContourMeasures(tuple(int(v) for v in cells[:4]), area.value, length.value)
        try:
            check("maskFromContour", status)
        except OcuvexError as error:
            error.image, error.measures = image, measures
            raise
        return image, measures

    def statistics(self, mask: Optional["Image"] = None) -> Statistics:
        """Mean, population standard deviation, minimum, maximum and pixel count of a
        one-channel image, where mask (an Image) is non-zero or over the whole image."""
        mask = mask if mask is not None else Image()
        values = [c_double(0) for _ in range(5)]
        _call("statistics", *self._ref(), *mask._ref(), *(byref(v) for v in values))
        return Statistics(*(v.value for v in values))

    # ---- files and cameras ---------------------------------------------------------------

    @classmethod
    def read(cls, path: PathLike) -> "Image":
        """A new image from an image file (type 0 for a one-channel file, else 16)."""
        image = cls()
        _call("readImage", *image._ref(), _path(path))
        return image

    def write(self, path: PathLike, png_compression: int = 3, jpeg_quality: int = 95) -> "Image":
        """Write an image file; the extension selects the format."""
        _call("writeImage", *self._ref(), _path(path), png_compression, jpeg_quality)
        return self

    @classmethod
    def snapshot(cls, camera: int) -> "Image":
        """One frame of camera number camera (OCUVEX_CAMERA_<n> may name a file instead)."""
        image = cls()
        _call("snapshot", *image._ref(), camera)
        return image

    # ---- calibration ---------------------------------------------------------------------

    def undistort(self, camera_matrix: ArrayLike, distortion_coefficients: ArrayLike) -> "Image":
        """Remove the lens distortion of a camera model: the 3 x 3 camera matrix and five
        coefficients, as calibrate_camera gives them (undistort)."""
        camera = np.ascontiguousarray(camera_matrix, dtype=np.float64).reshape(9)
        coefficients = np.ascontiguousarray(distortion_coefficients, dtype=np.float64).reshape(5)
        _call("undistort", *self._ref(), camera.ctypes.data_as(_native.DOUBLE_P),
              coefficients.ctypes.data_as(_native.DOUBLE_P))
        return self


class _LibraryObject:
    """A stream or writer handle that the library releases through the export named _release:
    when the object goes, by close() and at the end of a with block."""

    _release = None

    def __init__(self) -> None:
        """No stream or writer yet (handle 0): Stream.open_camera, Stream.open_file and
        VideoWriter(...) open one."""
        self._handle = c_int64(0)

    @property
    def handle(self) -> int:
        """The library's handle of the stream or writer (0 once released)."""
        return self._handle.value

    def close(self) -> None:
        """Release the stream or writer (closeStream, closeVideoWriter); the handle becomes 0."""
        _call(self._release, byref(self._handle))

    def __enter__(self: _Self) -> _Self:
        return self

    def __exit__(self, *exception: object) -> bool:
        self.close()
        return False

    def __del__(self) -> None:
        try:
            if self._handle.value and lib is not None:
                getattr(lib, self._release)(byref(self._handle))
        except Exception:
            pass


class Stream(_LibraryObject):
    """A capture stream (camera or video file), released when the object goes, by close() and at
    the end of a with block. Iterating yields its frames as new images until it has none."""

    _release = "closeStream"

    @classmethod
    def open_camera(cls, camera: int) -> "Stream":
        """A stream of camera number camera (OCUVEX_CAMERA_<n> may name a video file or an image
        sequence instead) (openCameraStream)."""
        stream = cls()
        _call("openCameraStream", byref(stream._handle), camera)
        return stream

    @classmethod
    def open_file(cls, path: PathLike) -> "Stream":
        """A stream of a video file or an image sequence such as frames/%03d.png
        (openFileStream)."""
        stream = cls()
        _call("openFileStream", byref(stream._handle), _path(path))
        return stream

    def read(self, image: Optional[Image] = None) -> Image:
        """The next frame, into image (which is replaced) or a new Image; NoDataError when there
        is none, NoCameraError when the stream's industrial camera has gone (open it again)."""
        image = image if image is not None else Image()
        _call("readImageFromCameraStream", byref(self._handle), *image._ref())
        return image

    def __iter__(self) -> Iterator[Image]:
        while True:
            try:
                yield self.read()
            except NoDataError:
                return

    def get(self, property_number: int) -> float:
        """Capture property (OpenCV's numbering: CAP_PROP_FRAME_WIDTH 3, CAP_PROP_FRAME_HEIGHT 4,
        CAP_PROP_FPS 5, CAP_PROP_FRAME_COUNT 7, CAP_PROP_POS_FRAMES 1...)."""
        value = c_double(0)
        _call("readPropertyFromCameraStream", byref(self._handle), property_number, byref(value))
        return value.value

    def set(self, property_number: int, value: float) -> float:
        """Set a capture property; returns the value now in effect."""
        value = c_double(value)
        _call("writePropertyFromCameraStream", byref(self._handle), property_number,
              byref(value))
        return value.value



class VideoWriter(_LibraryObject):
    """A video writer; the file is finished when the object goes, by close() and at the end of a
    with block. Frames are images of the given size, type 16 for colour, else type 0."""

    _release = "closeVideoWriter"

    def __init__(self, path: PathLike, fourcc: str, frames_per_second: float, width: int,
                 height: int, colour: bool = True) -> None:
        """Open a writer of a video file with a FourCC codec text ("MJPG", ...; "0" for
        uncompressed), frames per second and the frames' size (openVideoWriter)."""
        super().__init__()
        _call("openVideoWriter", byref(self._handle), _path(path), fourcc.encode("latin-1"),
              frames_per_second, byref(c_int32(width)), byref(c_int32(height)), int(colour))

    def write(self, image: Image) -> "VideoWriter":
        """Append one frame of the writer's size and kind (writeImageToVideoWriter)."""
        _call("writeImageToVideoWriter", byref(self._handle), *image._ref())
        return self



# ---- functions -----------------------------------------------------------------------------

def copyright() -> str:
    """The library's notice (40 Latin-1 characters)."""
    text = ctypes.create_string_buffer(41)
    _call("copyright", text)
    return text.value.decode("latin-1")


def win_word(value: int) -> Tuple[int, int]:
    """WinWORD reports no status: returns (its return value, the stored 16-bit result)."""
    result = c_uint16(0)
    returned = lib.WinWORD(value, byref(result))
    return returned, result.value


def optical_character_recognition() -> None:
    """The reserved entry point; it always returns 1, so this always raises OperationError."""
    _call("opticalCharacterRecognition")


def fourcc_to_int(text: str) -> int:
    """The code of a FourCC codec text, its first character lowest (fourCCStringToInt); "0"
    gives 0 and "-1" gives -1."""
    code = c_int32(0)
    _call("fourCCStringToInt", text.encode("latin-1"), byref(code))
    return code.value


def fourcc_to_string(code: int) -> str:
    """The text of a FourCC code, its bytes lowest first up to the first zero
    (fourCCIntToString)."""
    buffer = ctypes.create_string_buffer(5)
    _call("fourCCIntToString", buffer, byref(c_int32(code)))
    return buffer.value.decode("latin-1")


def calibrate_camera(camera: int, output_file: PathLike = "", pattern: str = PATTERN_CHESSBOARD,
                     board_width: int = 9, board_height: int = 6, auto_run: bool = True,
                     frame_count: int = 25, delay: int = 100, zero_tangent_dist: bool = False,
                     fix_principal_point: bool = False,
                     aspect_ratio: int = 0) -> Calibration:
    """Run the calibration (blocks until it ends) and return its camera model. A negative camera
    number's text ("-1") names an image list or video file in the working directory."""
    camera_matrix = np.zeros(9, dtype=np.float64)
    coefficients = np.zeros(5, dtype=np.float64)
    error = c_double(0)
    _call("calibrateCamera", camera, _path(output_file), pattern.encode("latin-1"), board_width,
          board_height, camera_matrix.ctypes.data_as(_native.DOUBLE_P),
          coefficients.ctypes.data_as(_native.DOUBLE_P), byref(error), int(auto_run),
          frame_count, delay, int(zero_tangent_dist), int(fix_principal_point), aspect_ratio)
    return Calibration(camera_matrix.reshape(3, 3), coefficients, error.value)
