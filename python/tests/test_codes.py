"""Read and make codes: every format make_code writes read back to its text with its corners where
the code was laid, the results' order, capacity and text slots, and the errors in their order."""

import ctypes

import cv2
import numpy as np
import pytest

import ocuvex

BAD = ocuvex.BadParameterError.status  # 21
UNSUPPORTED = ocuvex.UnsupportedTypeError.status  # 22

# (format, text, module size, quiet zone) of every format the library writes.
WRITTEN = [
    (ocuvex.CODE_QR, "https://ocuvex.example/part/7731", 4, 4),
    (ocuvex.CODE_DATA_MATRIX, "OCX-2026-000417", 6, 2),
    (ocuvex.CODE_EAN_13, "4006381333931", 3, 10),
    (ocuvex.CODE_CODE_128, "LOT 42/A-7", 2, 10),
]


def status_of(call):
    with pytest.raises(ocuvex.OcuvexError) as raised:
        call()
    return raised.value.status


def code_pixels(format, text, module_size, quiet_zone):
    with ocuvex.make_code(format, text, module_size, quiet_zone) as code:
        assert code.pixel_type == ocuvex.GREY8
        return code.to_array()


def laid(canvas, pixels, left, top):
    """The canvas with the code's pixels at (left, top)."""
    canvas[top:top + pixels.shape[0], left:left + pixels.shape[1]] = pixels
    return canvas


def ean_13(digits):
    """12 digits and their check digit (weights 1, 3, 1, 3, ... from the left)."""
    total = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(digits))
    return digits + str((10 - total % 10) % 10)


@pytest.mark.parametrize("format, text, module_size, quiet_zone", WRITTEN)
@pytest.mark.parametrize("scale", [1, 2])
def test_every_written_format_reads_back_to_its_text_with_its_corners_on_the_code(
        format, text, module_size, quiet_zone, scale):
    module = module_size * scale
    pixels = code_pixels(format, text, module, quiet_zone)
    assert set(np.unique(pixels)) == {0, 255}
    margin = quiet_zone * module
    # The modules lie inside the quiet zone: white all around, black inside.
    assert (pixels[:margin] == 255).all() and (pixels[-margin:] == 255).all()
    assert (pixels[:, :margin] == 255).all() and (pixels[:, -margin:] == 255).all()
    assert (pixels[margin:-margin, margin:-margin] == 0).any()
    left, top = 37, 23
    canvas = laid(np.full((pixels.shape[0] + 60, pixels.shape[1] + 80), 255, np.uint8), pixels,
                  left, top)
    with ocuvex.Image.from_array(canvas) as image:
        codes = image.read_codes()
        np.testing.assert_array_equal(image.to_array(), canvas)
    assert [(c.text, c.kind) for c in codes] == [(text, format)]
    # Every corner lies on the code: within the box of its modules, give or take a module.
    box_left, box_top = left + margin, top + margin
    box_right = left + pixels.shape[1] - margin
    box_bottom = top + pixels.shape[0] - margin
    for x, y in codes[0].corners:
        assert box_left - module - 1 <= x <= box_right + module
        assert box_top - module - 1 <= y <= box_bottom + module
    if format in (ocuvex.CODE_QR, ocuvex.CODE_DATA_MATRIX):
        # A 2-D code's corners are the symbol's own: the four corners of the box.
        for corner in [(box_left, box_top), (box_right, box_top), (box_right, box_bottom),
                       (box_left, box_bottom)]:
            assert min(np.hypot(x - corner[0], y - corner[1]) for x, y in codes[0].corners) \
                <= 1.5 * module + 1


def test_a_code_of_1d_modules_is_sixty_modules_tall_and_ean_13_gets_its_check_digit():
    digits = "400638133393"
    pixels = code_pixels(ocuvex.CODE_EAN_13, digits, 2, 10)
    assert pixels.shape[0] == (60 + 2 * 10) * 2
    canvas = laid(np.full((pixels.shape[0] + 20, pixels.shape[1] + 20), 255, np.uint8), pixels,
                  10, 10)
    with ocuvex.Image.from_array(canvas) as image:
        assert [c.text for c in image.read_codes()] == [ean_13(digits)]


def test_a_text_beyond_ascii_reads_back_to_the_same_text_and_a_small_slot_cuts_it_whole():
    text = "Prüfteil Ø 12 mm · 検査"
    pixels = code_pixels(ocuvex.CODE_QR, text, 4, 4)
    with ocuvex.Image.from_array(pixels) as image:
        assert [c.text for c in image.read_codes()] == [text]
        # "ü" is 2 bytes in UTF-8; each slot keeps one byte for the end.
        assert [c.text for c in image.read_codes(slot_bytes=4)] == ["Pr"]
        assert [c.text for c in image.read_codes(slot_bytes=5)] == ["Prü"]
        assert [c.text for c in image.read_codes(slot_bytes=6)] == ["Prüf"]
        assert [c.text for c in image.read_codes(slot_bytes=1)] == [""]


def scene():
    """A white picture with two QR codes side by side at the bottom, a Data Matrix at the right
    above them and two 1-D codes at the top: (picture, texts in the export's order)."""
    canvas = np.full((700, 900), 255, np.uint8)
    laid(canvas, code_pixels(ocuvex.CODE_CODE_128, "TOP LEFT", 2, 10), 20, 20)
    laid(canvas, code_pixels(ocuvex.CODE_EAN_13, "4006381333931", 2, 10), 520, 90)
    laid(canvas, code_pixels(ocuvex.CODE_DATA_MATRIX, "MATRIX RIGHT", 6, 2), 650, 260)
    laid(canvas, code_pixels(ocuvex.CODE_QR, "QR BOTTOM RIGHT", 4, 4), 560, 500)
    laid(canvas, code_pixels(ocuvex.CODE_QR, "QR BOTTOM LEFT", 4, 4), 60, 490)
    # 2-D codes first, then top to bottom, left to right by the first corner.
    return canvas, ["MATRIX RIGHT", "QR BOTTOM LEFT", "QR BOTTOM RIGHT", "TOP LEFT",
                    "4006381333931"]


def test_codes_come_two_dimensional_first_then_top_to_bottom_and_left_to_right():
    canvas, order = scene()
    with ocuvex.Image.from_array(canvas) as image:
        codes = image.read_codes()
    assert [c.text for c in codes] == order
    kinds = [c.kind for c in codes]
    assert kinds == [ocuvex.CODE_DATA_MATRIX, ocuvex.CODE_QR, ocuvex.CODE_QR,
                     ocuvex.CODE_CODE_128, ocuvex.CODE_EAN_13]


def test_a_colour_picture_reads_as_its_grey_image():
    canvas, order = scene()
    colour = cv2.cvtColor(canvas, cv2.COLOR_GRAY2BGR)
    with ocuvex.Image.from_array(colour) as image:
        assert [c.text for c in ocuvex.read_codes(image)] == order
        np.testing.assert_array_equal(image.to_array(), colour)


@pytest.mark.parametrize("formats, kinds", [
    (ocuvex.CODE_QR, [ocuvex.CODE_QR] * 2),
    (ocuvex.CODE_DATA_MATRIX | ocuvex.CODE_EAN_13, [ocuvex.CODE_DATA_MATRIX, ocuvex.CODE_EAN_13]),
    (ocuvex.CODE_UPC_E | ocuvex.CODE_CODABAR, []),
])
def test_only_the_formats_asked_for_are_read(formats, kinds):
    canvas, _ = scene()
    with ocuvex.Image.from_array(canvas) as image:
        assert [c.kind for c in image.read_codes(formats)] == kinds


def test_a_capacity_gives_the_first_codes_of_the_order_and_zero_gives_none():
    canvas, order = scene()
    with ocuvex.Image.from_array(canvas) as image:
        every = image.read_codes()
        assert image.read_codes(capacity=2) == every[:2]
        assert image.read_codes(capacity=0) == []
        # As a C host calls it: no arrays and capacity 0 count every code.
        found = ctypes.c_int32(-1)
        assert ocuvex.lib.readCodes(*image._ref(), 0, 0, 1, None, None, None,
                                    ctypes.byref(found)) == 0
        assert found.value == len(order)


def test_a_picture_without_a_code_gives_an_empty_list(fruits):
    with ocuvex.Image.from_array(np.full((120, 160), 255, np.uint8)) as blank:
        assert blank.read_codes() == []
    with ocuvex.Image.from_array(fruits) as photograph:
        assert photograph.read_codes() == []


@pytest.mark.parametrize("array, call, status", [
    # The pixel type before any parameter.
    (np.zeros((40, 40), np.uint16), lambda i: i.read_codes(1 << 12), UNSUPPORTED),
    (np.zeros((40, 40), np.float32), lambda i: i.read_codes(), UNSUPPORTED),
    (np.zeros((40, 40), np.uint8), lambda i: i.read_codes(1 << 12), BAD),
    (np.zeros((40, 40), np.uint8), lambda i: i.read_codes(-1), BAD),
    (np.zeros((40, 40), np.uint8), lambda i: i.read_codes(slot_bytes=0), BAD),
])
def test_read_codes_refuses_what_it_does_not_take(array, call, status):
    with ocuvex.Image.from_array(array) as image:
        before = (image.handle, image.width, image.height, image.pixel_type)
        assert status_of(lambda: call(image)) == status
        assert (image.handle, image.width, image.height, image.pixel_type) == before


@pytest.mark.parametrize("format, text, module_size, quiet_zone", [
    (ocuvex.CODE_QR, "size", 0, 4),
    (ocuvex.CODE_QR, "size", 65, 4),
    (ocuvex.CODE_QR, "zone", 4, -1),
    (ocuvex.CODE_QR, "zone", 4, 65),
    (ocuvex.CODE_EAN_13, "40063813339", 2, 10),        # 11 digits
    (ocuvex.CODE_EAN_13, "4006381333932", 2, 10),      # a wrong check digit
    (ocuvex.CODE_EAN_13, "40063813339A", 2, 10),       # not a digit
    (ocuvex.CODE_QR, "x" * 8000, 1, 0),                # more than a QR code holds
    (ocuvex.CODE_QR | ocuvex.CODE_EAN_13, "12", 2, 4),  # two formats at once
    (1 << 12, "12", 2, 4),                             # no format
])
def test_make_code_refuses_a_size_a_format_or_a_text_it_cannot_write(format, text, module_size,
                                                                     quiet_zone):
    assert status_of(lambda: ocuvex.make_code(format, text, module_size, quiet_zone)) == BAD


def test_a_text_with_a_nul_is_refused_before_the_library_would_cut_it():
    with pytest.raises(ValueError):
        ocuvex.make_code(ocuvex.CODE_QR, "part\0 7731", 4, 4)
