"""Morphology, colour, smoothing, gradients, histograms, thresholds and geometry, each against
OpenCV's own function on the same arrays, and their refusals."""

import ctypes
import math

import cv2
import numpy as np
import pytest

import ocuvex
from test_operations import random_image, run


def binary_image(rng, shape=(40, 50)):
    """Blobs and specks: what an opening or a closing acts on."""
    mask = np.zeros(shape, np.uint8)
    cv2.circle(mask, (15, 15), 9, 255, -1)
    cv2.rectangle(mask, (30, 5), (47, 30), 255, -1)
    mask[rng.random(shape) < 0.05] ^= 255
    return mask


ALL_FIVE = [(np.uint8, (40, 50)), (np.uint16, (40, 50)), (np.float32, (40, 50)),
            (np.float64, (40, 50)), (np.uint8, (40, 50, 3))]
FIVE_IDS = ["type0", "type2", "type5", "type6", "type16"]


# ---- morphology ------------------------------------------------------------------------------

MORPHOLOGY = [
    # operation, shape, kernel width, height, iterations
    (cv2.MORPH_ERODE, cv2.MORPH_RECT, 3, 3, 1),
    (cv2.MORPH_DILATE, cv2.MORPH_CROSS, 5, 3, 2),
    (cv2.MORPH_OPEN, cv2.MORPH_ELLIPSE, 5, 5, 1),
    (cv2.MORPH_CLOSE, cv2.MORPH_RECT, 4, 6, 3),
    (cv2.MORPH_GRADIENT, cv2.MORPH_ELLIPSE, 7, 3, 1),
    (cv2.MORPH_TOPHAT, cv2.MORPH_RECT, 9, 9, 1),
    (cv2.MORPH_BLACKHAT, cv2.MORPH_CROSS, 1, 5, 2),
]


@pytest.mark.parametrize("dtype, shape", ALL_FIVE, ids=FIVE_IDS)
@pytest.mark.parametrize("operation, element, width, height, iterations", MORPHOLOGY)
def test_morphology_is_opencvs_morphology_ex(rng, dtype, shape, operation, element, width,
                                             height, iterations):
    array = random_image(rng, dtype, shape)
    kernel = cv2.getStructuringElement(element, (width, height))
    expected = cv2.morphologyEx(array, operation, kernel, iterations=iterations)
    result = run(array, "morphology", operation, element, width, height, iterations)
    np.testing.assert_array_equal(result, expected)


@pytest.mark.parametrize("operation, element", [
    ("MORPH_OPEN", "MORPH_SHAPE_ELLIPSE"), ("MORPH_CLOSE", "MORPH_SHAPE_RECT"),
    ("MORPH_HITMISS", "MORPH_SHAPE_CROSS")])
def test_a_binary_image_is_opened_closed_and_matched_as_opencv_does(rng, operation, element):
    mask = binary_image(rng)
    kernel = cv2.getStructuringElement(getattr(ocuvex, element), (3, 3))
    np.testing.assert_array_equal(
        run(mask, "morphology", getattr(ocuvex, operation), getattr(ocuvex, element), 3, 3, 1),
        cv2.morphologyEx(mask, getattr(ocuvex, operation), kernel))


# ---- colour ----------------------------------------------------------------------------------

CONVERSIONS = [
    ("COLOR_BGR_TO_GREY", cv2.COLOR_BGR2GRAY, "colour"),
    ("COLOR_GREY_TO_BGR", cv2.COLOR_GRAY2BGR, "grey"),
    ("COLOR_BGR_TO_RGB", cv2.COLOR_BGR2RGB, "colour"),
    ("COLOR_BGR_TO_HSV", cv2.COLOR_BGR2HSV, "colour"),
    ("COLOR_HSV_TO_BGR", cv2.COLOR_HSV2BGR, "hsv"),
    ("COLOR_BGR_TO_HLS", cv2.COLOR_BGR2HLS, "colour"),
    ("COLOR_HLS_TO_BGR", cv2.COLOR_HLS2BGR, "hls"),
    ("COLOR_BGR_TO_LAB", cv2.COLOR_BGR2LAB, "colour"),
    ("COLOR_LAB_TO_BGR", cv2.COLOR_LAB2BGR, "colour"),
    ("COLOR_BGR_TO_YCRCB", cv2.COLOR_BGR2YCrCb, "colour"),
    ("COLOR_YCRCB_TO_BGR", cv2.COLOR_YCrCb2BGR, "colour"),
]


@pytest.mark.parametrize("name, opencv, source", CONVERSIONS, ids=[c[0] for c in CONVERSIONS])
def test_convert_color_is_opencvs_cvt_color(fruits, grey, name, opencv, source):
    array = {"colour": fruits, "grey": grey,
             "hsv": cv2.cvtColor(fruits, cv2.COLOR_BGR2HSV),
             "hls": cv2.cvtColor(fruits, cv2.COLOR_BGR2HLS)}[source]
    np.testing.assert_array_equal(run(array, "convert_color", getattr(ocuvex, name)),
                                  cv2.cvtColor(array, opencv))


@pytest.mark.parametrize("name, array", [
    ("COLOR_BGR_TO_HSV", np.zeros((4, 5), np.uint8)),
    ("COLOR_GREY_TO_BGR", np.zeros((4, 5, 3), np.uint8)),
    ("COLOR_BGR_TO_GREY", np.zeros((4, 5), np.float32)),
], ids=["grey to hsv", "colour as grey", "float as colour"])
def test_convert_color_refuses_an_image_not_of_the_codes_source_type(name, array):
    with pytest.raises(ocuvex.OcuvexError) as error:
        run(array, "convert_color", getattr(ocuvex, name))
    assert error.value.status == 22


# ---- smoothing -------------------------------------------------------------------------------

@pytest.mark.parametrize("dtype, shape", ALL_FIVE, ids=FIVE_IDS)
@pytest.mark.parametrize("kernel, sigmas", [((5, 5), (0.0, 0.0)), ((0, 0), (2.0, 0.0)),
                                            ((7, 3), (1.5, 2.5)), ((1, 9), (0.0, 3.0))])
def test_gaussian_blur_is_opencvs(rng, dtype, shape, kernel, sigmas):
    array = random_image(rng, dtype, shape)
    expected = cv2.GaussianBlur(array, kernel, sigmaX=sigmas[0], sigmaY=sigmas[1])
    np.testing.assert_array_equal(run(array, "gaussian_blur", *kernel, *sigmas), expected)


@pytest.mark.parametrize("dtype, shape, size", [
    (np.uint8, (40, 50), 3), (np.uint8, (40, 50), 7), (np.uint8, (37, 52, 3), 5),
    (np.uint16, (40, 50), 5), (np.float32, (40, 50), 3), (np.uint8, (40, 50), 255)])
def test_median_blur_is_opencvs(rng, dtype, shape, size):
    array = random_image(rng, dtype, shape)
    np.testing.assert_array_equal(run(array, "median_blur", size), cv2.medianBlur(array, size))


# ---- gradients -------------------------------------------------------------------------------

@pytest.mark.parametrize("dtype, depth", [(np.uint8, cv2.CV_32F), (np.uint16, cv2.CV_32F),
                                          (np.float32, cv2.CV_32F), (np.float64, cv2.CV_64F)])
@pytest.mark.parametrize("dx, dy, size", [(1, 0, 3), (0, 1, 5), (2, 1, 7), (1, 1, 1),
                                          (0, 1, -1), (1, 0, 1)])
def test_sobel_is_opencvs_into_float(rng, dtype, depth, dx, dy, size):
    array = random_image(rng, dtype)
    result = run(array, "sobel", dx, dy, size)
    expected = cv2.Sobel(array, depth, dx, dy, ksize=size)
    assert result.dtype == expected.dtype
    np.testing.assert_array_equal(result, expected)


@pytest.mark.parametrize("dtype, depth", [(np.uint8, cv2.CV_32F), (np.uint16, cv2.CV_32F),
                                          (np.float32, cv2.CV_32F), (np.float64, cv2.CV_64F)])
@pytest.mark.parametrize("size", [1, 3, 5, 7])
def test_laplacian_is_opencvs_into_float(rng, dtype, depth, size):
    array = random_image(rng, dtype)
    result = run(array, "laplacian", size)
    expected = cv2.Laplacian(array, depth, ksize=size)
    assert result.dtype == expected.dtype
    np.testing.assert_array_equal(result, expected)


@pytest.mark.parametrize("operation, arguments", [("sobel", (1, 0, 3)), ("laplacian", (3,)),
                                                  ("histogram", ())])
def test_gradients_and_histograms_of_a_colour_image_raise_multi_channel(fruits, operation,
                                                                         arguments):
    with ocuvex.Image.from_array(fruits) as image:
        with pytest.raises(ocuvex.OcuvexError) as error:
            getattr(image, operation)(*arguments)
    assert error.value.status == 14


# ---- contrast ----------------------------------------------------------------------------------

def test_equalize_histogram_is_opencvs(grey):
    np.testing.assert_array_equal(run(grey, "equalize_histogram"), cv2.equalizeHist(grey))


@pytest.mark.parametrize("dtype, clip, tiles", [(np.uint8, 2.0, (8, 8)), (np.uint8, 40.0, (3, 5)),
                                                (np.uint16, 4.0, (4, 4)), (np.uint8, 0.5, (1, 64))])
def test_clahe_is_opencvs(fruits, dtype, clip, tiles):
    array = cv2.cvtColor(fruits, cv2.COLOR_BGR2GRAY).astype(dtype) * (
        257 if dtype == np.uint16 else 1)
    expected = cv2.createCLAHE(clip, tiles).apply(array)
    np.testing.assert_array_equal(run(array, "clahe", clip, *tiles), expected)


@pytest.mark.parametrize("dtype, shape", ALL_FIVE, ids=FIVE_IDS)
@pytest.mark.parametrize("low, high", [(0.0, 255.0), (-1.0, 1.0), (10.0, 10.0)])
def test_normalize_is_opencvs_min_max_keeping_the_type(rng, dtype, shape, low, high):
    array = random_image(rng, dtype, shape)
    expected = cv2.normalize(array, None, low, high, cv2.NORM_MINMAX)
    result = run(array, "normalize", low, high)
    assert result.dtype == array.dtype and result.shape == array.shape
    np.testing.assert_array_equal(result, expected)


# ---- histogram -------------------------------------------------------------------------------

@pytest.mark.parametrize("dtype, bins, low, high", [
    (np.uint8, 256, 0, 256), (np.uint8, 16, 50, 200), (np.uint16, 100, 0, 65536),
    (np.float32, 30, -150, 150), (np.float64, 7, -50.5, 80.25)])
@pytest.mark.parametrize("masked", [False, True])
def test_histogram_is_opencvs_calc_hist_under_the_mask(rng, dtype, bins, low, high, masked):
    array = random_image(rng, dtype)
    mask = (rng.random(array.shape) < 0.4).astype(np.uint8) * 255 if masked else None
    counted = array.astype(np.float32) if dtype == np.float64 else array
    expected = cv2.calcHist([counted], [0], mask, [bins], [low, high]).ravel()
    with ocuvex.Image.from_array(array) as image:
        if masked:
            with ocuvex.Image.from_array(mask) as mask_image:
                counts = image.histogram(bins, low, high, mask_image)
        else:
            counts = image.histogram(bins, low, high)
        np.testing.assert_array_equal(image.to_array(), array)
    assert counts.dtype == np.float64 and counts.shape == (bins,)
    np.testing.assert_array_equal(counts, expected)


# ---- thresholds ------------------------------------------------------------------------------

@pytest.mark.parametrize("method, opencv", [("THRESH_OTSU", cv2.THRESH_OTSU),
                                            ("THRESH_TRIANGLE", cv2.THRESH_TRIANGLE)])
@pytest.mark.parametrize("invert", [False, True])
def test_auto_threshold_gives_opencvs_level_and_mask(grey, method, opencv, invert):
    kind = cv2.THRESH_BINARY_INV if invert else cv2.THRESH_BINARY
    level, expected = cv2.threshold(grey, 0, 255, kind | opencv)
    with ocuvex.Image.from_array(grey) as image:
        assert image.auto_threshold(getattr(ocuvex, method), invert) == level
        np.testing.assert_array_equal(image.to_array(), expected)


@pytest.mark.parametrize("method, opencv", [(0, cv2.ADAPTIVE_THRESH_MEAN_C),
                                            (1, cv2.ADAPTIVE_THRESH_GAUSSIAN_C)])
@pytest.mark.parametrize("block, offset, invert", [(3, 0.0, False), (11, 5.5, True),
                                                   (255, -3.0, False)])
def test_adaptive_threshold_is_opencvs(grey, method, opencv, block, offset, invert):
    kind = cv2.THRESH_BINARY_INV if invert else cv2.THRESH_BINARY
    expected = cv2.adaptiveThreshold(grey, 255, opencv, kind, block, offset)
    np.testing.assert_array_equal(run(grey, "adaptive_threshold", method, block, offset, invert),
                                  expected)


# ---- geometry --------------------------------------------------------------------------------

@pytest.mark.parametrize("dtype, shape", ALL_FIVE, ids=FIVE_IDS)
@pytest.mark.parametrize("angle, centre, scale, interpolation", [
    (30.0, (10.0, 20.5), 1.0, cv2.INTER_LINEAR), (-90.0, (25.5, 18.0), 0.5, cv2.INTER_NEAREST),
    (200.0, (0.0, 0.0), 1.7, cv2.INTER_CUBIC), (12.5, (40.0, 3.0), 1.0, cv2.INTER_AREA),
    (45.0, (26.0, 18.0), 2.0, cv2.INTER_LANCZOS4)])
def test_rotation_in_place_is_opencvs_warp_affine(rng, dtype, shape, angle, centre, scale,
                                                 interpolation):
    array = random_image(rng, dtype, shape)
    h, w = array.shape[:2]
    matrix = cv2.getRotationMatrix2D(centre, angle, scale)
    expected = cv2.warpAffine(array, matrix, (w, h), flags=interpolation,
                              borderMode=cv2.BORDER_CONSTANT, borderValue=0)
    result = run(array, "rotate", angle, *centre, scale, interpolation, False)
    np.testing.assert_array_equal(result, expected)


@pytest.mark.parametrize("angle, scale", [(30.0, 1.0), (-75.0, 0.6), (135.0, 1.3)])
def test_a_whole_image_rotation_turns_about_the_centre_into_an_image_that_holds_it_all(
        fruits, angle, scale):
    h, w = fruits.shape[:2]
    a = math.radians(angle)
    width = math.ceil(scale * (w * abs(math.cos(a)) + h * abs(math.sin(a))))
    height = math.ceil(scale * (w * abs(math.sin(a)) + h * abs(math.cos(a))))
    matrix = cv2.getRotationMatrix2D(((w - 1) / 2, (h - 1) / 2), angle, scale)
    matrix[0, 2] += (width - 1) / 2 - (w - 1) / 2
    matrix[1, 2] += (height - 1) / 2 - (h - 1) / 2
    expected = cv2.warpAffine(fruits, matrix, (width, height), flags=cv2.INTER_LINEAR,
                              borderMode=cv2.BORDER_CONSTANT, borderValue=0)
    with ocuvex.Image.from_array(fruits) as image:
        # The centre given is not used.
        image.rotate(angle, 3.0, 4.0, scale, ocuvex.INTER_LINEAR, True)
        assert (image.width, image.height) == (width, height)
        np.testing.assert_array_equal(image.to_array(), expected)


# A photographed rectangle (skewed) and the upright rectangle it is straightened to.
SKEWED = [(60.0, 40.0), (400.5, 75.0), (450.0, 390.0), (30.0, 420.25)]
UPRIGHT = [(0.0, 0.0), (299.0, 0.0), (299.0, 199.0), (0.0, 199.0)]


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16, np.float32, np.float64])
@pytest.mark.parametrize("interpolation", [cv2.INTER_NEAREST, cv2.INTER_LINEAR, cv2.INTER_CUBIC])
def test_warp_perspective_straightens_as_opencv_does(fruits, dtype, interpolation):
    array = fruits if dtype == np.uint8 else cv2.cvtColor(fruits, cv2.COLOR_BGR2GRAY).astype(dtype)
    matrix = cv2.getPerspectiveTransform(np.float32(SKEWED), np.float32(UPRIGHT))
    expected = cv2.warpPerspective(array, matrix, (300, 200), flags=interpolation,
                                   borderMode=cv2.BORDER_CONSTANT, borderValue=0)
    with ocuvex.Image.from_array(array) as image:
        image.warp_perspective(SKEWED, UPRIGHT, 300, 200, interpolation)
        assert (image.width, image.height, image.pixel_type) == (300, 200,
                                                                  ocuvex.pixel_type_of(array))
        np.testing.assert_array_equal(image.to_array(), expected)


@pytest.mark.parametrize("dtype, shape", ALL_FIVE, ids=FIVE_IDS)
@pytest.mark.parametrize("mode, opencv", [
    ("FLIP_HORIZONTAL", lambda a: cv2.flip(a, 1)), ("FLIP_VERTICAL", lambda a: cv2.flip(a, 0)),
    ("FLIP_BOTH", lambda a: cv2.flip(a, -1)),
    ("FLIP_ROTATE_90", lambda a: cv2.rotate(a, cv2.ROTATE_90_CLOCKWISE)),
    ("FLIP_ROTATE_180", lambda a: cv2.rotate(a, cv2.ROTATE_180)),
    ("FLIP_ROTATE_270", lambda a: cv2.rotate(a, cv2.ROTATE_90_COUNTERCLOCKWISE))])
def test_flip_and_quarter_turns_are_opencvs(rng, dtype, shape, mode, opencv):
    array = random_image(rng, dtype, shape)
    np.testing.assert_array_equal(run(array, "flip", getattr(ocuvex, mode)), opencv(array))


def test_calls_chain_from_a_photograph_to_a_cleaned_mask(fruits):
    grey = cv2.cvtColor(fruits, cv2.COLOR_BGR2GRAY)
    _, mask = cv2.threshold(cv2.GaussianBlur(grey, (5, 5), 0), 0, 255,
                            cv2.THRESH_BINARY | cv2.THRESH_OTSU)
    opened = cv2.morphologyEx(mask, cv2.MORPH_OPEN,
                              cv2.getStructuringElement(cv2.MORPH_RECT, (5, 5)))
    with ocuvex.Image.from_array(fruits) as image:
        image.convert_color(ocuvex.COLOR_BGR_TO_GREY).gaussian_blur(5, 5)
        image.auto_threshold(ocuvex.THRESH_OTSU)
        np.testing.assert_array_equal(image.morphology(ocuvex.MORPH_OPEN, 0, 5).to_array(), opened)


# ---- refusals --------------------------------------------------------------------------------

GREY = np.arange(12 * 9, dtype=np.uint8).reshape(9, 12)
CORNERS = [(0.0, 0.0), (11.0, 0.0), (11.0, 8.0), (0.0, 8.0)]
IN_A_LINE = [(0.0, 0.0), (5.0, 5.0), (10.0, 10.0), (0.0, 8.0)]

# method, arguments, input array, status; each breaks one rule only.
REFUSALS = [
    ("morphology", (8, 0, 3, 3, 1), GREY, 21),
    ("morphology", (-1, 0, 3, 3, 1), GREY, 21),
    ("morphology", (2, 3, 3, 3, 1), GREY, 21),
    ("morphology", (2, 0, 0, 3, 1), GREY, 21),
    ("morphology", (2, 0, 3, 256, 1), GREY, 21),
    ("morphology", (2, 0, 3, 3, 0), GREY, 21),
    ("morphology", (2, 0, 3, 3, 101), GREY, 21),
    ("morphology", (7, 0, 3, 3, 1), GREY.astype(np.float32), 22),
    ("convert_color", (-1,), GREY, 21),
    ("convert_color", (1000,), GREY, 21),
    ("gaussian_blur", (4, 3, 1.0, 1.0), GREY, 21),
    ("gaussian_blur", (-3, 3, 1.0, 1.0), GREY, 21),
    ("gaussian_blur", (257, 3, 1.0, 1.0), GREY, 21),
    ("gaussian_blur", (0, 0, 0.0, 1.0), GREY, 21),
    ("gaussian_blur", (3, 3, -1.0, 0.0), GREY, 21),
    ("gaussian_blur", (3, 3, 1.0, -0.5), GREY, 21),
    ("median_blur", (4,), GREY, 21),
    ("median_blur", (1,), GREY, 21),
    ("median_blur", (257,), GREY, 21),
    ("median_blur", (7,), GREY.astype(np.uint16), 22),
    ("median_blur", (7,), GREY.astype(np.float32), 22),
    ("median_blur", (3,), GREY.astype(np.float64), 22),
    ("sobel", (3, 0, 3), GREY, 21),
    ("sobel", (0, 0, 3), GREY, 21),
    ("sobel", (1, 0, 4), GREY, 21),
    ("sobel", (1, 1, -1), GREY, 21),
    ("sobel", (2, 0, -1), GREY, 21),
    ("sobel", (1, -1, 3), GREY, 21),
    ("laplacian", (9,), GREY, 21),
    ("laplacian", (2,), GREY, 21),
    ("equalize_histogram", (), GREY.astype(np.uint16), 22),
    ("clahe", (0.0, 8, 8), GREY, 21),
    ("clahe", (2.0, 0, 8), GREY, 21),
    ("clahe", (2.0, 8, 65), GREY, 21),
    ("clahe", (2.0, 8, 8), GREY.astype(np.float32), 22),
    ("histogram", (0, 0.0, 256.0), GREY, 21),
    ("histogram", (65537, 0.0, 256.0), GREY, 21),
    ("histogram", (16, 10.0, 10.0), GREY, 21),
    ("normalize", (5.0, 4.0), GREY, 21),
    ("auto_threshold", (2, False), GREY, 21),
    ("auto_threshold", (0, False), GREY.astype(np.float32), 22),
    ("adaptive_threshold", (2, 3, 0.0), GREY, 21),
    ("adaptive_threshold", (0, 4, 0.0), GREY, 21),
    ("adaptive_threshold", (0, 1, 0.0), GREY, 21),
    ("adaptive_threshold", (0, 257, 0.0), GREY, 21),
    ("adaptive_threshold", (0, 3, 0.0), GREY.astype(np.uint16), 22),
    ("rotate", (10.0, 1.0, 1.0, 0.0), GREY, 21),
    ("rotate", (10.0, 1.0, 1.0, 1.0, 5), GREY, 21),
    ("rotate", (10.0, 1.0, 1.0, 1.0, -1), GREY, 21),
    ("warp_perspective", (CORNERS, CORNERS, 0, 5), GREY, 21),
    ("warp_perspective", (CORNERS, CORNERS, 5, -1), GREY, 21),
    ("warp_perspective", (CORNERS, CORNERS, 5, 5, 5), GREY, 21),
    ("warp_perspective", (IN_A_LINE, CORNERS, 5, 5), GREY, 21),
    ("warp_perspective", (CORNERS, IN_A_LINE, 5, 5), GREY, 21),
    ("flip", (6,), GREY, 21),
    ("flip", (-1,), GREY, 21),
]


@pytest.mark.parametrize("operation, arguments, array, status", REFUSALS,
                         ids=["%s%r" % (r[0], r[1][:5]) + str(r[2].dtype) for r in REFUSALS])
def test_a_refusal_raises_its_status_and_leaves_the_image_as_it_was(operation, arguments, array,
                                                                    status):
    with ocuvex.Image.from_array(array) as image:
        before = (image.handle, image.width, image.height, image.pixel_type)
        with pytest.raises(ocuvex.OcuvexError) as error:
            getattr(image, operation)(*arguments)
        assert error.value.status == status
        assert isinstance(error.value, ocuvex.errors.ERROR_CLASSES[status])
        assert (image.handle, image.width, image.height, image.pixel_type) == before
        np.testing.assert_array_equal(image.to_array(), array)


def test_a_refused_call_writes_no_level_and_no_counts():
    level = ctypes.c_double(-7.0)
    with ocuvex.Image.from_array(GREY.astype(np.float32)) as image:
        status = ocuvex.lib.autoThreshold(*image._ref(), 0, 0, ctypes.byref(level))
    assert (status, level.value) == (22, -7.0)
    counts = (ctypes.c_double * 4)(1, 2, 3, 4)
    with ocuvex.Image.from_array(GREY) as image, ocuvex.Image() as everything:
        status = ocuvex.lib.histogram(*image._ref(), *everything._ref(), 4, 5.0, 5.0, counts)
    assert (status, list(counts)) == (21, [1, 2, 3, 4])
