"""Read and make codes: every QR code, Data Matrix and one-dimensional barcode in an image
(readCodes), and a new image of one code (makeCode).

``read_codes`` returns a list of ``Code(text, kind, corners)`` in the export's order: 2-D codes
before 1-D ones, then top to bottom and left to right by the first corner. ``kind`` is the format's
bit (``CODE_QR``, ``CODE_DATA_MATRIX``, ``CODE_EAN_13``, ...), ``corners`` the four corners as
(x, y) pairs (for a 1-D code the box of the scan lines that read it), so that
``image.draw_polygon(code.corners, True, colour)`` outlines it. It is also a method of ``Image``.
"""

import ctypes
from ctypes import byref, c_char_p, c_int32
from typing import List, NamedTuple, Optional, Tuple

import numpy as np

from . import _native
from ._native import DOUBLE_P, IMAGE_REF, INT_P
from .core import Image, _call, lib
from .measure import FIRST_ROOM

# name -> argument types, in the order of include/ocuvex.h.
SIGNATURES = {
    "readCodes": IMAGE_REF + [c_int32, c_int32, c_int32, c_char_p, INT_P, DOUBLE_P, INT_P],
    "makeCode": IMAGE_REF + [c_int32, c_char_p, c_int32, c_int32],
}
_native.SIGNATURES.update(SIGNATURES)
_native.declare(lib, SIGNATURES)

# Bytes of each text's slot when the caller sets none: more than the longest text a QR code or
# Data Matrix holds in UTF-8 (7089 digits; 2953 bytes of Latin-1, up to two bytes each), so that
# no text is cut.
TEXT_ROOM = 8192

Point = Tuple[float, float]


class Code(NamedTuple):
    """A code found in an image (readCodes): text, the decoded data (the library's UTF-8; a byte
    that is not UTF-8 would become U+FFFD); kind, the format's bit (CODE_QR, CODE_DATA_MATRIX,
    CODE_EAN_13, ...); corners, the four corners as (x, y) pairs, for a 1-D code the box of the
    scan lines that read it."""

    text: str
    kind: int
    corners: Tuple[Point, Point, Point, Point]


def read_codes(image: Image, formats: int = 0, capacity: Optional[int] = None,
               slot_bytes: int = TEXT_ROOM) -> List[Code]:
    """Every code in the image (type 0, or 16 read on its grey image), 2-D codes before 1-D
    ones, then top to bottom and left to right by the first corner (readCodes).

    formats is a bit set of the kinds to look for (CODE_QR | CODE_EAN_13 ...), 0 for all. With
    capacity None every code found is returned (the export is called again with room for all of
    them when the first room was too small); an integer asks for the first ones only, as a C
    host's arrays hold them. Each text gets slot_bytes bytes, its end included: a longer one is
    cut at a character boundary, as the library cuts it. The image is not changed."""
    room = FIRST_ROOM if capacity is None else capacity
    while True:
        slots = max(room, 1)
        texts = ctypes.create_string_buffer(slots * max(slot_bytes, 1))
        kinds = np.zeros(slots, dtype=np.int32)
        corners = np.zeros(8 * slots, dtype=np.float64)
        count = c_int32(0)
        _call("readCodes", *image._ref(), formats, room, slot_bytes, texts,
              kinds.ctypes.data_as(INT_P), corners.ctypes.data_as(DOUBLE_P), byref(count))
        if capacity is not None or count.value <= room:
            break
        room = count.value
    codes = []
    raw = texts.raw
    for i in range(min(count.value, room)):
        slot = raw[i * slot_bytes:(i + 1) * slot_bytes]
        text = slot.split(b"\0", 1)[0].decode("utf-8", "replace")
        xy = corners[8 * i:8 * i + 8].tolist()
        codes.append(Code(text, int(kinds[i]),
                          tuple((xy[2 * k], xy[2 * k + 1]) for k in range(4))))
    return codes


def make_code(format: int, text: str, module_size: int, quiet_zone: int) -> Image:
    """A new type-0 image of one code (makeCode): black modules 0 on white 255, each
    module_size pixels (1..64) wide, with quiet_zone modules (0..64) of white around it; a 1-D
    code is 60 modules tall. format is one kind (CODE_QR, CODE_DATA_MATRIX, CODE_EAN_13 or
    CODE_128); EAN-13 takes 12 digits (the check digit is added) or 13 with the right one. A text
    the format cannot hold raises BadParameterError. text goes in as UTF-8 and may hold no NUL
    character (ValueError)."""
    data = text.encode("utf-8")
    if b"\0" in data:
        raise ValueError("a code's text goes to the library as a C string: it holds no NUL")
    image = Image()
    _call("makeCode", *image._ref(), format, data, module_size, quiet_zone)
    return image


Image.read_codes = read_codes
