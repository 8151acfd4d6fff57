"""Point operations, filters, noise and regions, each against OpenCV's own function on the same
arrays."""

import cv2
import numpy as np
import pytest

import ocuvex


def run(array, operation, *arguments):
    """The result of one method of Image on a copy of array, as a numpy array."""
    with ocuvex.Image.from_array(array) as image:
        getattr(image, operation)(*arguments)
        return image.to_array()


def random_image(rng, dtype, shape=(40, 50)):
    if np.issubdtype(dtype, np.integer):
        return rng.integers(0, np.iinfo(dtype).max, shape, endpoint=True).astype(dtype)
    return rng.normal(0, 100, shape).astype(dtype)


# ---- arithmetic ---------------------------------------------------------------------------

ARITHMETIC = [
    ("add", cv2.add, np.uint8, 7), ("subtract", cv2.subtract, np.uint8, 7),
    ("multiply", cv2.multiply, np.uint8, 2), ("divide", cv2.divide, np.uint8, 2),
    ("add", cv2.add, np.uint16, 300), ("subtract", cv2.subtract, np.uint16, 300),
    ("multiply", cv2.multiply, np.float32, 0.5), ("divide", cv2.divide, np.float64, 3.0),
]


@pytest.mark.parametrize("name, opencv, dtype, scalar", ARITHMETIC)
def test_arithmetic_of_two_images_and_a_scalar_is_opencvs_in_two_saturated_steps(
        rng, name, opencv, dtype, scalar):
    first, second = random_image(rng, dtype), random_image(rng, dtype)
    second[::3, ::4] = 0
    with ocuvex.Image.from_array(first) as image, ocuvex.Image.from_array(second) as other:
        getattr(image, name)(other, scalar)
        result = image.to_array()
        np.testing.assert_array_equal(other.to_array(), second)
    with np.errstate(divide="ignore", invalid="ignore"):
        step = opencv(first, second)
    if name == "divide":
        step[second == 0] = 0  # a division by 0 gives 0 for every pixel type
    expected = opencv(step, np.full_like(step, scalar))
    np.testing.assert_array_equal(result, expected)


@pytest.mark.parametrize("name, absent", [("add", 0), ("subtract", 0), ("multiply", 1),
                                          ("divide", 1)])
def test_without_a_second_image_it_stands_as_its_neutral_value(rng, name, absent):
    first = random_image(rng, np.uint8)
    np.testing.assert_array_equal(
        run(first, name, None, 3.0),
        getattr(cv2, name)(first, np.full_like(first, 3)))


# ---- overlay, tint, invert, threshold -------------------------------------------------------

@pytest.mark.parametrize("dtype", [np.uint8, np.uint16, np.float32])
def test_overlay_is_add_weighted_without_a_constant(rng, dtype):
    first, second = random_image(rng, dtype), random_image(rng, dtype)
    with ocuvex.Image.from_array(second) as other:
        result = run(first, "overlay", 0.3, other, 0.9)
    np.testing.assert_array_equal(result, cv2.addWeighted(first, 0.3, second, 0.9, 0))


@pytest.mark.parametrize("colour, kept", [(0, [2]), (1, [1]), (2, [0]), (3, [0, 1]),
                                          (4, [0, 2]), (5, [1, 2]), (9, [0, 1, 2])])
def test_tint_keeps_the_channels_of_its_colour(fruits, colour, kept):
    expected = np.zeros_like(fruits)
    expected[..., kept] = fruits[..., kept]
    np.testing.assert_array_equal(run(fruits, "tint", colour), expected)


def test_tint_of_a_grey_image_works_on_its_three_channel_form(grey):
    expected = cv2.cvtColor(grey, cv2.COLOR_GRAY2BGR)
    expected[..., :2] = 0
    np.testing.assert_array_equal(run(grey, "tint", ocuvex.RED), expected)


@pytest.mark.parametrize("dtype, expected", [
    (np.uint8, lambda a: cv2.bitwise_not(a)),
    (np.uint16, lambda a: cv2.subtract(np.full_like(a, 65280), a)),
    (np.float32, lambda a: -a),
    (np.float64, lambda a: -a),
])
def test_invert(rng, dtype, expected):
    array = random_image(rng, dtype)
    np.testing.assert_array_equal(run(array, "invert"), expected(array))


def test_invert_of_a_colour_image_inverts_each_channel(fruits):
    np.testing.assert_array_equal(run(fruits, "invert"), cv2.bitwise_not(fruits))


@pytest.mark.parametrize("dtype, lower, upper", [(np.uint8, 40, 180), (np.uint16, 1000, 50000),
                                                 (np.float32, -20.5, 60.25),
                                                 (np.float64, -1e3, 0.0)])
def test_threshold_is_in_range(rng, dtype, lower, upper):
    array = random_image(rng, dtype)
    result = run(array, "threshold", lower, upper)
    np.testing.assert_array_equal(result, cv2.inRange(array, lower, upper))


# ---- filters --------------------------------------------------------------------------------

@pytest.mark.parametrize("dtype, shape, kernel", [
    (np.uint8, (30, 40), (3, 3)), (np.uint16, (30, 40), (5, 1)),
    (np.float32, (30, 40), (1, 7)), (np.float64, (30, 40), (4, 4)),
    (np.uint8, (30, 40, 3), (5, 3)),
])
def test_blur_is_opencvs_box_filter_in_place(rng, dtype, shape, kernel):
    array = random_image(rng, dtype, shape)
    with ocuvex.Image.from_array(array) as image:
        handle = image.handle
        image.blur(*kernel)
        assert image.handle == handle
        np.testing.assert_array_equal(image.to_array(), cv2.blur(array, kernel))


@pytest.mark.parametrize("t1, t2", [(50, 150), (150, 50), (10, 30)])
def test_canny_of_the_grey_image_in_either_threshold_order(fruits, grey, t1, t2):
    expected = cv2.Canny(grey, min(t1, t2), max(t1, t2))
    np.testing.assert_array_equal(run(grey, "canny", t1, t2), expected)
    np.testing.assert_array_equal(run(fruits, "canny", t1, t2), expected)


@pytest.mark.parametrize("interpolation", [0, 1, 2, 3, 4])
@pytest.mark.parametrize("size", [(123, 77), (1024, 960)])
def test_resize(fruits, interpolation, size):
    np.testing.assert_array_equal(run(fruits, "resize", *size, interpolation),
                                  cv2.resize(fruits, size, interpolation=interpolation))


# ---- noise and inpainting -------------------------------------------------------------------

@pytest.mark.parametrize("dtype", [np.float32, np.float64, np.uint16])
def test_gaussian_noise_has_the_mean_and_deviation_asked_for(dtype):
    noise = run(np.zeros((300, 300), dtype), "gaussian_noise", 1000.0, 20.0)
    assert noise.dtype == dtype
    mean, deviation = cv2.meanStdDev(noise.astype(np.float64))
    assert abs(mean[0, 0] - 1000.0) < 0.5 and abs(deviation[0, 0] - 20.0) < 0.5


def test_gaussian_noise_is_clamped_to_the_range_of_an_integer_type():
    noise = run(np.zeros((50, 50, 3), np.uint8), "gaussian_noise", 300.0, 5.0)
    assert noise.shape == (50, 50, 3) and np.all(noise == 255)


def test_salt_pepper_noise_takes_the_first_value_for_128_of_255_draws():
    noise = run(np.zeros((400, 400), np.uint8), "salt_pepper_noise", 10, 200)
    assert set(np.unique(noise)) == {10, 200}
    assert abs(np.mean(noise == 10) - 128 / 255) < 0.01
    with pytest.raises(ocuvex.OperationError):
        run(np.zeros((4, 4, 3), np.uint8), "salt_pepper_noise", 10, 200)


@pytest.mark.parametrize("method", [ocuvex.INPAINT_NS, ocuvex.INPAINT_TELEA])
def test_inpaint(fruits, method):
    mask = np.zeros(fruits.shape[:2], np.uint8)
    cv2.circle(mask, (200, 180), 25, 255, -1)
    with ocuvex.Image.from_array(mask) as mask_image:
        result = run(fruits, "inpaint", mask_image, 3, method)
    np.testing.assert_array_equal(result, cv2.inpaint(fruits, mask, 3, method))


# ---- regions --------------------------------------------------------------------------------

@pytest.mark.parametrize("corners", [(10, 20, 50, 40), (50, 40, 10, 20), (0, 0, 512, 480)])
def test_crop_to_a_corner_rectangle(fruits, corners):
    x1, y1, x2, y2 = corners
    expected = fruits[min(y1, y2):max(y1, y2), min(x1, x2):max(x1, x2)]
    np.testing.assert_array_equal(run(fruits, "crop", *corners), expected)


@pytest.mark.parametrize("colour", [False, True])
def test_roi_from_mask_keeps_the_masked_pixels_on_black(fruits, grey, colour):
    image = fruits if colour else grey
    mask = cv2.inRange(grey, 100, 200)
    with ocuvex.Image.from_array(mask) as mask_image:
        result = run(image, "roi_from_mask", mask_image)
    expected = np.zeros_like(image)
    cv2.copyTo(image, mask, expected)
    np.testing.assert_array_equal(result, expected)


@pytest.mark.parametrize("line, connectivity, rows, cols", [
    ((5, 10, 20, 10), 8, [10] * 16, list(range(5, 21))),
    ((20, 10, 5, 10), 4, [10] * 16, list(range(20, 4, -1))),
    ((3, 3, 9, 9), 8, list(range(3, 10)), list(range(3, 10))),
    ((0, 5, 0, 900), 8, list(range(5, 480)), [0] * 475),  # clipped to the image
])
def test_extract_line_gives_the_values_along_the_line(fruits, grey, line, connectivity, rows,
                                                      cols):
    for image in (grey, fruits):
        with ocuvex.Image.from_array(image) as source:
            profile = source.extract_line(*line, connectivity=connectivity)
        np.testing.assert_array_equal(profile, image[rows, cols].astype(np.float64))


def test_extract_line_with_four_connectivity_walks_horizontal_and_vertical_steps(grey):
    with ocuvex.Image.from_array(grey) as source:
        profile = source.extract_line(3, 3, 9, 9, connectivity=4)
    assert profile.shape == (6 + 6 + 1,)
    with pytest.raises(ocuvex.OperationError):
        with ocuvex.Image.from_array(grey) as source:
            source.extract_line(3, 3, 9, 9, connectivity=6)


def test_contours_are_opencvs_with_their_nesting():
    binary = np.zeros((120, 160), np.uint8)
    cv2.rectangle(binary, (10, 10), (100, 100), 255, -1)
    cv2.rectangle(binary, (30, 30), (70, 70), 0, -1)
    cv2.circle(binary, (50, 50), 8, 255, -1)
    cv2.rectangle(binary, (120, 20), (150, 60), 255, -1)
    expected, hierarchy = cv2.findContours(binary, cv2.RETR_TREE, cv2.CHAIN_APPROX_SIMPLE)
    with ocuvex.Image.from_array(binary) as image:
        contours = image.contours()
        np.testing.assert_array_equal(image.to_array(), binary)
    assert len(contours) == len(expected)
    for contour, points, links in zip(contours, expected, hierarchy[0]):
        np.testing.assert_array_equal(contour.points, points.reshape(-1, 2))
        assert (contour.next, contour.previous, contour.first_child,
                contour.parent) == tuple(links)


@pytest.mark.parametrize("points", [
    [(10, 10), (60, 15), (40, 70)],
    [(5, 5), (90, 5), (90, 50), (50, 20), (5, 50)],
    [(30, 30)],
])
def test_mask_from_contour_is_the_filled_polygon_with_opencvs_measures(points):
    polygon = np.array(points, np.int32)
    expected = np.zeros((80, 100), np.uint8)
    cv2.fillPoly(expected, [polygon], 255)
    cv2.polylines(expected, [polygon], True, 255)
    x, y, w, h = cv2.boundingRect(polygon)
    mask, measures = ocuvex.Image.from_contour(100, 80, points)
    with mask:
        np.testing.assert_array_equal(mask.to_array(), expected)
    assert measures.rectangle == (x, y, x + w, y + h)
    assert measures.area == pytest.approx(cv2.contourArea(polygon))
    assert measures.length == pytest.approx(cv2.arcLength(polygon, True))


def test_a_contour_point_out_of_range_raises_with_the_results_produced():
    with pytest.raises(ocuvex.PointOutsideError) as raised:
        ocuvex.Image.from_contour(50, 40, [(10, 10), (80, 10), (10, 30)])
    with raised.value.image as mask:
        assert mask.to_array().shape == (40, 50)
    assert raised.value.measures.area == pytest.approx(700.0)


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16, np.float32, np.float64])
@pytest.mark.parametrize("masked", [False, True])
def test_statistics_are_opencvs_under_the_mask(rng, dtype, masked):
    array = random_image(rng, dtype)
    mask = (rng.random(array.shape) < 0.3).astype(np.uint8) * 255 if masked else None
    with ocuvex.Image.from_array(array) as image:
        if masked:
            with ocuvex.Image.from_array(mask) as mask_image:
                measured = image.statistics(mask_image)
        else:
            measured = image.statistics()
    mean, deviation = cv2.meanStdDev(array, mask=mask)
    minimum, maximum, _, _ = cv2.minMaxLoc(array, mask)
    count = cv2.countNonZero(mask) if masked else array.size
    assert measured == pytest.approx(
        (mean[0, 0], deviation[0, 0], minimum, maximum, count), rel=1e-12)
