"""Images as numpy arrays, ownership of buffers, and statuses as exceptions."""

import ctypes
import gc

import cv2
import numpy as np
import pytest

import ocuvex

FIVE_TYPES = [
    (np.uint8, (5, 7), 0),
    (np.uint16, (5, 7), 2),
    (np.float32, (5, 7), 5),
    (np.float64, (5, 7), 6),
    (np.uint8, (5, 7, 3), 16),
]


@pytest.mark.parametrize("dtype, shape, code", FIVE_TYPES)
def test_an_array_of_each_pixel_type_goes_in_and_comes_back_unchanged(rng, dtype, shape, code):
    info = np.iinfo(dtype) if np.issubdtype(dtype, np.integer) else None
    array = (rng.integers(info.min, info.max, shape, endpoint=True) if info else
             rng.normal(0, 1e6, shape)).astype(dtype)
    with ocuvex.Image.from_array(array) as image:
        assert (image.width, image.height, image.pixel_type) == (7, 5, code)
        back = image.to_array()
    assert back.dtype == dtype and back.shape == shape
    np.testing.assert_array_equal(back, array)


def test_a_strided_or_byte_swapped_array_keeps_its_values():
    base = np.arange(60, dtype=np.uint16).reshape(6, 10)
    for array in (base[::2, 1::3], base.astype(">u2")):
        with ocuvex.Image.from_array(array) as image:
            np.testing.assert_array_equal(image.to_array(), array)


@pytest.mark.parametrize("array", [
    np.zeros((4, 4), np.int32),
    np.zeros((4, 4), np.int16),
    np.zeros((4, 4), np.float16),
    np.zeros((4, 4), bool),
    np.zeros((4, 4, 4), np.uint8),
    np.zeros((4, 4, 1), np.uint8),
    np.zeros((4, 4, 3), np.uint16),
    np.zeros(16, np.uint8),
], ids=["int32", "int16", "float16", "bool", "4 channels", "1 channel axis", "uint16 x3", "1-D"])
def test_any_other_array_is_refused_without_a_guess(array):
    with pytest.raises(TypeError, match="an Ocuvex image is uint8 H x W"):
        ocuvex.Image.from_array(array)


def is_live(handle):
    """Whether the library still knows the buffer: a stale handle is refused with 20."""
    h, w, t = ctypes.c_int64(handle), ctypes.c_int32(1), ctypes.c_int32(0)
    values = (ctypes.c_uint8 * 1)()
    status = ocuvex.lib.getValues(ctypes.byref(h), ctypes.byref(w), ctypes.byref(w),
                                  ctypes.byref(t), values)
    return status != ocuvex.BadHandleError.status


def test_buffers_are_freed_by_the_context_manager_by_close_and_when_the_object_goes():
    with ocuvex.Image(3, 3) as image:
        handle = image.handle
        assert is_live(handle)
    assert image.handle == 0 and not is_live(handle)

    image = ocuvex.Image(3, 3)
    handle = image.handle
    image.close()
    image.close()  # closing twice is harmless
    assert not is_live(handle)

    image = ocuvex.Image(3, 3)
    handle = image.handle
    del image
    gc.collect()
    assert not is_live(handle)


def test_every_result_replaces_the_buffer_and_the_old_one_is_freed():
    with ocuvex.Image.from_array(np.zeros((3, 3), np.uint8)) as image:
        old = image.handle
        image.invert()
        assert is_live(image.handle)
        assert image.handle == old or not is_live(old)


@pytest.mark.parametrize("call, error, status, name", [
    (lambda a, b: a.add(b), ocuvex.TypeMismatchError, 12, "OCUVEX_TYPE_MISMATCH"),
    (lambda a, b: a.overlay(1.5, a, 0.5), ocuvex.BadWeightError, 11, "OCUVEX_BAD_WEIGHT"),
    (lambda a, b: a.crop(0, 0, 50, 50), ocuvex.RectOutsideError, 13, "OCUVEX_RECT_OUTSIDE"),
    (lambda a, b: b.threshold(0, 1), ocuvex.MultiChannelError, 14, "OCUVEX_MULTI_CHANNEL"),
    (lambda a, b: a.contour_table(), ocuvex.NoContourError, 15, "OCUVEX_NO_CONTOUR"),
    (lambda a, b: a.type_cast(3), ocuvex.NoDataError, 2, "OCUVEX_NO_DATA"),
    (lambda a, b: ocuvex.Image(4, 4, 3), ocuvex.PixelTypeError, 5, "OCUVEX_BAD_PIXEL_TYPE"),
    (lambda a, b: ocuvex.Image(-1, 4), ocuvex.SizeOrMemoryError, 4,
     "OCUVEX_BAD_SIZE_OR_MEMORY"),
])
def test_a_failing_status_raises_its_exception_naming_the_status_and_nothing_changes(
        call, error, status, name):
    with ocuvex.Image.from_array(np.zeros((8, 8), np.uint8)) as a, \
            ocuvex.Image.from_array(np.zeros((8, 8, 3), np.uint8)) as b:
        before = [(i.handle, i.width, i.height, i.pixel_type) for i in (a, b)]
        with pytest.raises(error) as raised:
            call(a, b)
        assert [(i.handle, i.width, i.height, i.pixel_type) for i in (a, b)] == before
    assert isinstance(raised.value, ocuvex.OcuvexError)
    assert raised.value.status == status
    assert "returned status %d (%s: " % (status, name) in str(raised.value)


def test_a_stale_handle_raises_bad_handle_with_status_20():
    image = ocuvex.Image(2, 2)
    stale = ocuvex.Image()
    stale._handle.value, stale._width.value, stale._height.value = image.handle, 2, 2
    image.close()
    with pytest.raises(ocuvex.BadHandleError, match=r"status 20 \(OCUVEX_BAD_HANDLE: "):
        stale.invert()
    stale._handle.value = 0


def test_every_status_of_the_table_has_its_own_exception_class():
    for status, (name, meaning) in ocuvex.STATUS.items():
        if status == 0:
            continue
        error = ocuvex.errors.ERROR_CLASSES[status]("x", status)
        assert type(error) is not ocuvex.OcuvexError, name
        assert str(error) == "x returned status %d (%s: %s)" % (status, name, meaning)
    assert ocuvex.BadParameterError.status == 21
    assert ocuvex.UnsupportedTypeError.status == 22


@pytest.mark.parametrize("source, target", [(0, 5), (0, 6), (2, 5), (2, 6), (16, 5)])
def test_type_cast_to_a_float_type_and_back_restores_integer_values(rng, source, target):
    dtype, shape = {0: (np.uint8, (6, 5)), 2: (np.uint16, (6, 5)), 16: (np.uint8, (6, 5, 3))}[
        source]
    array = rng.integers(0, np.iinfo(dtype).max, shape, endpoint=True).astype(dtype)
    with ocuvex.Image.from_array(array) as image:
        image.type_cast(target)
        assert image.pixel_type == target
        image.type_cast(source if source != 16 else 0)
        back = image.to_array()
    if source == 16:
        array = cv2.cvtColor(array, cv2.COLOR_BGR2GRAY)
    np.testing.assert_array_equal(back, array)


def test_library_information():
    assert len(ocuvex.copyright()) == 40
    assert ocuvex.win_word(40000) == (40000, (2 * 40000) & 0xFFFF)
    with pytest.raises(ocuvex.OperationError, match=r"status 1 \(OCUVEX_ERROR: "):
        ocuvex.optical_character_recognition()
