"""Read printed text: lot numbers, dates, serial and part numbers, word by word (readText, with
Tesseract 5).

``read_text`` returns a list of ``Word(text, box, confidence)`` in Tesseract's reading order:
``box`` is (left, top, width, height) in pixels, ``confidence`` 0..100. The language's data is
read from ``OCUVEX_TESSDATA``, a ``tessdata`` folder beside the library, or the system's (the
Windows DLL carries English). It is also a method of ``Image``.
"""

import ctypes
from ctypes import byref, c_char_p, c_int32
from typing import List, NamedTuple, Optional, Tuple

import numpy as np

from . import _native
from ._constants import LAYOUT_BLOCK
from ._native import DOUBLE_P, IMAGE_REF, INT_P
from .core import Image, _call, lib
from .measure import FIRST_ROOM

# name -> argument types, in the order of include/ocuvex.h.
SIGNATURES = {
    "readText": IMAGE_REF + [c_char_p, c_char_p, c_int32, c_int32, c_int32, c_char_p, DOUBLE_P,
                             DOUBLE_P, INT_P],
}
_native.SIGNATURES.update(SIGNATURES)
_native.declare(lib, SIGNATURES)

# Bytes of each word's slot when the caller sets none: far more than a printed word holds.
WORD_ROOM = 256


class Word(NamedTuple):
    """A word read (readText): text, its characters; box, (left, top, width, height) in pixels;
    confidence, Tesseract's, 0 to 100 (right words of a clean label are above 90, doubtful ones
    far below)."""

    text: str
    box: Tuple[float, float, float, float]
    confidence: float


def _c_text(value: Optional[str], what: str) -> Optional[bytes]:
    if value is None:
        return None
    data = value.encode("utf-8")
    if b"\0" in data:
        raise ValueError(f"{what} goes to the library as a C string: it holds no NUL")
    return data


def read_text(image: Image, language: Optional[str] = None, allowed: Optional[str] = None,
              layout: int = LAYOUT_BLOCK, capacity: Optional[int] = None,
              slot_bytes: int = WORD_ROOM) -> List[Word]:
    """The words of the image (type 0, or 16 read on its grey image), dark on light or light on
    dark, in reading order (readText).

    language is Tesseract's name ("eng" when None or empty); a language whose data is not found
    raises BadParameterError. allowed, when not None or empty, holds the only characters that may
    be read (the space is always allowed). layout is LAYOUT_BLOCK, LAYOUT_LINE, LAYOUT_WORD or
    LAYOUT_SPARSE; the line and word layouts take the whole picture as the line or the word. With
    capacity None every word is returned; an integer asks for the first ones only, as a C host's
    arrays hold them. Each text gets slot_bytes bytes, its end included. The image is not
    changed."""
    room = FIRST_ROOM if capacity is None else capacity
    language_data, allowed_data = _c_text(language, "language"), _c_text(allowed, "allowed")
    while True:
        slots = max(room, 1)
        texts = ctypes.create_string_buffer(slots * max(slot_bytes, 1))
        boxes = np.zeros(4 * slots, dtype=np.float64)
        confidences = np.zeros(slots, dtype=np.float64)
        count = c_int32(0)
        _call("readText", *image._ref(), language_data, allowed_data, layout, room, slot_bytes,
              texts, boxes.ctypes.data_as(DOUBLE_P), confidences.ctypes.data_as(DOUBLE_P),
              byref(count))
        if capacity is not None or count.value <= room:
            break
        room = count.value
    words = []
    raw = texts.raw
    for i in range(min(count.value, room)):
        slot = raw[i * slot_bytes:(i + 1) * slot_bytes]
        text = slot.split(b"\0", 1)[0].decode("utf-8", "replace")
        box = tuple(boxes[4 * i:4 * i + 4].tolist())
        words.append(Word(text, box, float(confidences[i])))
    return words


Image.read_text = read_text
