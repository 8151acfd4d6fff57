"""Ocuvex for Python: every export of the library over ctypes, with numpy images.

Two layers:

* ``ocuvex.lib`` is the loaded library with every export declared with its exact C signature
  (``argtypes``/``restype`` from include/ocuvex.h); call any export as a C host does, with
  ``ctypes.byref`` of ``c_int64``/``c_int32`` values for the four values of an image.
* ``Image``, ``Stream``, ``VideoWriter`` and a few functions wrap every export. An ``Image`` owns
  its buffer: it is freed when the object goes, by ``close()`` and at the end of a ``with``
  block; ``Stream`` and ``VideoWriter`` release their objects the same way. Operations replace the
  image in place and return it, so calls chain::

      import numpy as np, ocuvex
      with ocuvex.Image.from_array(np.zeros((480, 640), np.uint8)) as image:
          edges = image.canny(50, 150).to_array()

Pixel types follow from a numpy array's dtype and shape alone, never guessed: uint8 H x W is 0,
uint16 H x W is 2, float32 H x W is 5, float64 H x W is 6, uint8 H x W x 3 (blue, green, red) is
16. Any other array is refused with TypeError; ``to_array()`` gives back the same dtype and shape.

A non-zero status raises a subclass of ``OcuvexError`` (``NoDataError`` for 2,
``TypeMismatchError`` for 12, ``BadHandleError`` for 20, ...), whose message names the export,
the status number and its meaning; ``error.status`` holds the number.

The library is looked for in this order: the path in the environment variable OCUVEX_LIBRARY,
the library next to this package (Ocuvex.dll inside it in a Windows wheel), the project's build
tree (build/release, build/debug, build), then the system's loader.

Constants: every number and text the header names with the OCUVEX_ prefix is here without it
(``ocuvex.GREY8``, ``ocuvex.INTER_CUBIC``, ``ocuvex.TINT_RED``, ``ocuvex.INPAINT_TELEA``,
``ocuvex.LINE_4``, ``ocuvex.CAP_PROP_FPS``, ``ocuvex.PATTERN_CHESSBOARD``,
``ocuvex.VERSION_STRING``...), taken from include/ocuvex.h through the generated module
``ocuvex._constants``.

Console: the library writes diagnostic lines to standard output. ``OCUVEX_LOG`` set to ``off``,
``0``, ``false`` or ``no`` (any case) silences them; the library reads it once, at its first such
line, so ``os.environ["OCUVEX_LOG"] = "off"`` before the first call is early enough. Standard
error is never silenced.
"""

from . import errors
from ._constants import *  # noqa: F401,F403 (the header's constants)
from .errors import *  # noqa: F401,F403 (the exception classes)
from .errors import OcuvexError, STATUS
from .core import (AREA, BGR8, BICUBIC, BILINEAR, BLUE, CYAN, FLOAT32, FLOAT64, GREEN, GREY16,
                   GREY8, INPAINT_NS, INPAINT_TELEA, LANCZOS4, MAGENTA, NEAREST, PIXEL_TYPES,
                   RED, YELLOW, Calibration, Contour, ContourMeasures, Image, Statistics, Stream,
                   VideoWriter, calibrate_camera, copyright, fourcc_to_int, fourcc_to_string,
                   lib, optical_character_recognition, pixel_type_of, win_word)
from ._native import SIGNATURES
from ._constants import VERSION_STRING as __version__
from .measure import (FIRST_ROOM, Blob, Circle, CircleFit, Edge, LineFit, Match, RotatedBox,
                      Segment, fit_shape)
from .codes import TEXT_ROOM, Code, make_code, read_codes
from .plane import Plane, calibrate_plane, pixels_to_world
from . import overlay  # noqa: F401 (Image.draw_overlay)
from .tools import BlobFeatures, FoundCircle, FoundLine, Pair
from .shapes import Pose, transform_points
from .text import WORD_ROOM, Word, read_text
